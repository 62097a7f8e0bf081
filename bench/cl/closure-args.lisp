; CLOSURE-ARGS: three million calls of closures with &OPTIONAL and &KEY parameters, given
; none, some and all of them. Prints the sum of the results mod 1000003.
;
; Common Lisp version of closure-args.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defparameter *opt* nil)
(defparameter *key* nil)

(let ((k 1))
  (setq *opt* (lambda (a &optional (b 1) (c 2)) (+ a b c k)))
  (setq *key* (lambda (a &key (b 1) (c 2)) (+ a b c k))))

; Six calls per iteration.
(defun run-args (n)
  (do ((i 0 (+ i 1))
       (s 0))
      ((= i n) s)
    (setq s (rem (+ s
                    (funcall *opt* i)
                    (funcall *opt* i 3)
                    (funcall *opt* i 3 4)
                    (funcall *key* i)
                    (funcall *key* i :b 3)
                    (funcall *key* i :c 4 :b 3))
                 1000003))))

(print (run-args 500000))
