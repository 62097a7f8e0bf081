; CALL-NAMED: a tiny function made by DEFUN, called through FUNCALL of a variable.
; A DEFUN'd function is named, so every call sets up its implicit block; CALL-ANON makes the
; same function with LAMBDA, which has no block, and calls it the same way. The two differ
; only in that block, so the ratio of their times is its cost.

(defun add-one (x)
  (+ x 1))

(setq *fn* (function add-one))

(defun run-calls (n)
  (do ((i 0 (+ i 1))
       (s 0 (funcall *fn* s)))
      ((= i n) s)))

(print (run-calls 6000000))
