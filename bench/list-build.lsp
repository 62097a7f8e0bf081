; LIST-BUILD: one list of *N* fresh conses, all live to the end, to show how the heap grows.
; The runner sets *N* in a generated init.lsp and reports the time per element; DO* assigns
; its steps without the pending-assignment list of DO, so the list is the only allocation.

(if (not (boundp '*n*)) (setq *n* 100000))

(print (car (do* ((i 0 (+ i 1))
                  (l nil (cons i l)))
                 ((= i *n*) l))))
