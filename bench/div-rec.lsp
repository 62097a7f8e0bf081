; DIV-REC: a list of 200 elements divided by 2 (every other element kept, in a new list)
; by a function that recurses on the CDDR, 100 calls deep. Prints a mod 1000003 sum of the
; length and first element of every result. Calls of this shape take about 14 slots of the
; argument stack each, so 100 of them need more than its default 1000: run it with -s2.

; The list (0 1 2 ... N-1).
(defun make-list-of (n)
  (do ((i (- n 1) (- i 1))
       (l nil (cons i l)))
      ((< i 0) l)))

(defun recursive-div2 (l)
  (if (null l)
      nil
      (cons (car l) (recursive-div2 (cddr l)))))

(setq *list-200* (make-list-of 200))

(defun run-div (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (let ((r (recursive-div2 *list-200*)))
                        (+ (length r) (car r))))
                 1000003)))
      ((= i n) s)))

(print (run-div 40000))
