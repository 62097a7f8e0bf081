; CALL-ANON: the function of CALL-NAMED made by LAMBDA: anonymous, so its calls have no block.
; Called through FUNCALL of a variable, exactly as CALL-NAMED calls its DEFUN'd twin.
;
; Common Lisp version of call-anon.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defparameter *fn* (lambda (x) (+ x 1)))

(defun run-calls (n)
  (do ((i 0 (+ i 1))
       (s 0 (funcall *fn* s)))
      ((= i n) s)))

(print (run-calls 6000000))
