; SEND: a million messages to a counter object. The method is found on the object's own
; class and updates an instance variable. SEND-CALL makes the same call to a DEFUN'd function
; with the same arguments, so the ratio of their times is the cost of sending a message over
; calling a closure. Prints the counter mod 1000003.

(setq counter (send class :new '(count)))
(send counter :answer :isnew '() '((setq count 0) self))
(send counter :answer :add '(n) '((setq count (rem (+ count n) 1000003))))

(setq *c* (send counter :new))

(defun run-sends (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (send c :add 0))
    (send c :add i)))

(print (run-sends *c* 1000000))
