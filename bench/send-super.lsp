; SEND-SUPER: a three-level class chain. Each level's :ADD adds its own step to an instance
; variable and passes the message on with SEND-SUPER, so one SEND runs three methods found on
; three classes. 300000 SENDs; SEND-SUPER-CALL is the same chain of three DEFUN'd functions.
; Prints the total mod 1000003.

(setq base (send class :new '(total)))
(send base :answer :isnew '() '((setq total 0) self))
(send base :answer :add '(n) '((setq total (rem (+ total n) 1000003))))

(setq middle (send class :new '() nil base))
(send middle :answer :add '(n) '((send-super :add (+ n 1))))

(setq top (send class :new '() nil middle))
(send top :answer :add '(n) '((send-super :add (+ n 2))))

(setq *c* (send top :new))

(defun run-sends (c n)
  (do ((i 0 (+ i 1)))
      ((= i n) (send c :add 0))
    (send c :add i)))

(print (run-sends *c* 300000))
