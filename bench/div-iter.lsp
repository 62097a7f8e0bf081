; DIV-ITER: a list of 200 elements divided by 2 (every other element kept, in a new list)
; by a DO loop stepping with CDDR. Prints a mod 1000003 sum of the length and first element
; of every result.

; The list (0 1 2 ... N-1).
(defun make-list-of (n)
  (do ((i (- n 1) (- i 1))
       (l nil (cons i l)))
      ((< i 0) l)))

(defun iterative-div2 (l)
  (do ((l l (cddr l))
       (a nil (cons (car l) a)))
      ((null l) a)))

(setq *list-200* (make-list-of 200))

(defun run-div (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (let ((r (iterative-div2 *list-200*)))
                        (+ (length r) (car r))))
                 1000003)))
      ((= i n) s)))

(print (run-div 60000))
