; DERIV: symbolic differentiation of a polynomial, consing a fresh result tree each time.
; Prints the size of the last derivative (conses plus atoms) plus the number of rounds.
;
; Common Lisp version of deriv.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defun deriv-aux (a)
  (list '/ (deriv a) a))

(defun deriv (a)
  (cond ((atom a) (if (eq a 'x) 1 0))
        ((eq (car a) '+) (cons '+ (mapcar #'deriv (cdr a))))
        ((eq (car a) '-) (cons '- (mapcar #'deriv (cdr a))))
        ((eq (car a) '*) (list '* a (cons '+ (mapcar #'deriv-aux (cdr a)))))
        ((eq (car a) '/)
         (list '-
               (list '/ (deriv (cadr a)) (caddr a))
               (list '/ (cadr a) (list '* (caddr a) (caddr a) (deriv (caddr a))))))
        (t 'error)))

(defun tree-size (x)
  (if (consp x)
      (+ 1 (tree-size (car x)) (tree-size (cdr x)))
      1))

(defparameter *expr* '(+ (* 3 x x) (* a x x) (* b x) 5))

(defun run-deriv (n)
  (do ((i 0 (+ i 1))
       (r nil (deriv *expr*)))
      ((= i n) (+ (tree-size r) i))))

(print (run-deriv 200000))
