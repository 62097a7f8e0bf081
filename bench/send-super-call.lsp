; SEND-SUPER-CALL: the twin of SEND-SUPER without the object system: three DEFUN'd functions,
; each adding its step and calling the next with the same arguments. Prints the same checksum.

(setq *c* (list 'counter))

(let ((total 0))
  (defun base-add (self n)
    (setq total (rem (+ total n) 1000003))))

(defun middle-add (self n) (base-add self (+ n 1)))
(defun top-add (self n) (middle-add self (+ n 2)))

(defun run-calls (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (top-add c 0))
    (top-add c i)))

(print (run-calls *c* 300000))
