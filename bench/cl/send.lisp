; SEND: a million messages to a counter object.
;
; Common Lisp version of send.lsp for the CLISP and ECL runs: the class is a DEFCLASS, the
; method a DEFMETHOD of a generic function on it, and the instance variable a slot; the same
; algorithm and checksum.

(defclass counter () ((count :initform 0)))

(defmethod add ((self counter) n)
  (setf (slot-value self 'count) (rem (+ (slot-value self 'count) n) 1000003)))

(defparameter *c* (make-instance 'counter))

(defun run-sends (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (add c 0))
    (add c i)))

(print (run-sends *c* 1000000))
