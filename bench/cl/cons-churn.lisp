; CONS-CHURN: five million short-lived conses, made ten at a time, while a list of ten
; thousand stays live, so that every collection marks it again.
;
; Common Lisp version of cons-churn.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defun make-range (n)
  (do ((i (- n 1) (- i 1))
       (l nil (cons i l)))
      ((< i 0) l)))

(defparameter *live* (make-range 10000))

(defun churn (n)
  (do ((i 0 (+ i 1))
       (s 0)
       (tmp nil))
      ((= i n) (+ s (length *live*)))
    (setq tmp (list i i i i i i i i i i))
    (setq s (rem (+ s (car tmp) (length tmp)) 1000003))))

(print (churn 500000))
