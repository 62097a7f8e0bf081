; SEND-CALL: the twin of SEND without the object system.
;
; Common Lisp version of send-call.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defparameter *c* (list 'counter))

(let ((count 0))
  (defun add (self n)
    (declare (ignore self))
    (setq count (rem (+ count n) 1000003))))

(defun run-calls (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (add c 0))
    (add c i)))

(print (run-calls *c* 1000000))
