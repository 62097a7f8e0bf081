; SEND-SUPER: a three-level class chain, each level's method passing the message on.
;
; Common Lisp version of send-super.lsp for the CLISP and ECL runs: DEFCLASS and DEFMETHOD,
; with CALL-NEXT-METHOD standing in for SEND-SUPER; the same algorithm and checksum.

(defclass base () ((total :initform 0)))
(defclass middle (base) ())
(defclass top (middle) ())

(defgeneric add (self n))

(defmethod add ((self base) n)
  (setf (slot-value self 'total) (rem (+ (slot-value self 'total) n) 1000003)))

(defmethod add ((self middle) n)
  (call-next-method self (+ n 1)))

(defmethod add ((self top) n)
  (call-next-method self (+ n 2)))

(defparameter *c* (make-instance 'top))

(defun run-sends (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (add c 0))
    (add c i)))

(print (run-sends *c* 300000))
