; CALL-ANON: the function of CALL-NAMED made by LAMBDA: anonymous, so its calls have no block.
; Called through FUNCALL of a variable, exactly as CALL-NAMED calls its DEFUN'd twin.

(setq *fn* (lambda (x) (+ x 1)))

(defun run-calls (n)
  (do ((i 0 (+ i 1))
       (s 0 (funcall *fn* s)))
      ((= i n) s)))

(print (run-calls 6000000))
