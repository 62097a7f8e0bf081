; SEND-SUPER-CALL: the twin of SEND-SUPER without the object system.
;
; Common Lisp version of send-super-call.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defparameter *c* (list 'counter))

(let ((total 0))
  (defun base-add (self n)
    (declare (ignore self))
    (setq total (rem (+ total n) 1000003))))

(defun middle-add (self n) (base-add self (+ n 1)))
(defun top-add (self n) (middle-add self (+ n 2)))

(defun run-calls (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (top-add c 0))
    (top-add c i)))

(print (run-calls *c* 300000))
