; TAKL: TAK with the numbers written as lists, a number N being a list of N elements, and
; "less than" a walk down two lists at once. Prints the sum of the lengths of the results.
;
; Common Lisp version of takl.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defun listn (n)
  (if (= n 0)
      nil
      (cons n (listn (- n 1)))))

; Whether X is a shorter list than Y.
(defun shorterp (x y)
  (and y
       (or (null x)
           (shorterp (cdr x) (cdr y)))))

(defun mas (x y z)
  (if (not (shorterp y x))
      z
      (mas (mas (cdr x) y z)
           (mas (cdr y) z x)
           (mas (cdr z) x y))))

(defparameter *l18* (listn 18))
(defparameter *l12* (listn 12))
(defparameter *l6* (listn 6))

(defun run-takl (n)
  (do ((i 0 (+ i 1))
       (sum 0 (+ sum (length (mas *l18* *l12* *l6*)))))
      ((= i n) sum)))

(print (run-takl 10))
