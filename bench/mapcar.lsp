; MAPCAR: MAPCAR over a list of 10000 fixnums with a built-in, with two lists and with a
; LAMBDA. Prints a mod 1000003 sum of an element and the length of each result.

(defun make-range (n)
  (do ((i (- n 1) (- i 1))
       (l nil (cons i l)))
      ((< i 0) l)))

(setq *long* (make-range 10000))

(defun mapcar-round ()
  (let* ((a (mapcar #'1+ *long*))
         (b (mapcar #'+ a *long*))
         (c (mapcar (lambda (x) (* x 2)) b)))
    (+ (nth 5000 c) (length c))))

(defun run-mapcar (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (mapcar-round)) 1000003)))
      ((= i n) s)))

(print (run-mapcar 400))
