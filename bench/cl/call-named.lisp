; CALL-NAMED: a tiny function made by DEFUN, called through FUNCALL of a variable.
; A DEFUN'd function is named, so every call sets up its implicit block; CALL-ANON makes the
; same function with LAMBDA, which has no block, and calls it the same way. The two differ
; only in that block, so the ratio of their times is its cost.
;
; Common Lisp version of call-named.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defun add-one (x)
  (+ x 1))

(defparameter *fn* (function add-one))

(defun run-calls (n)
  (do ((i 0 (+ i 1))
       (s 0 (funcall *fn* s)))
      ((= i n) s)))

(print (run-calls 6000000))
