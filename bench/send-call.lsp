; SEND-CALL: the twin of SEND without the object system. A DEFUN'd function (named, so with a
; block, as a method has) is called with the arguments the method receives, the object and
; the number, and updates a variable bound outside it, as the method updates its instance
; variable. Prints the same checksum as SEND.

(setq *c* (list 'counter))

(let ((count 0))
  (defun add (self n)
    (setq count (rem (+ count n) 1000003))))

(defun run-calls (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (add c 0))
    (add c i)))

(print (run-calls *c* 1000000))
