; QUEENS: every solution of the 8 queens problem, by backtracking over lists of placed rows.
; There are 92 solutions; the run repeats the search and prints the total.

; Whether ROW is free of the queens in PLACED, the nearest column first, DIST columns away.
(defun queen-safe (row dist placed)
  (cond ((null placed) t)
        ((or (= (car placed) row)
             (= (car placed) (+ row dist))
             (= (car placed) (- row dist)))
         nil)
        (t (queen-safe row (+ dist 1) (cdr placed)))))

(defun queen-count (col placed n)
  (if (= col n)
      1
      (do ((row 0 (+ row 1))
           (cnt 0))
          ((= row n) cnt)
        (if (queen-safe row 1 placed)
            (setq cnt (+ cnt (queen-count (+ col 1) (cons row placed) n)))))))

(defun run-queens (n)
  (do ((i 0 (+ i 1))
       (sum 0 (+ sum (queen-count 0 nil 8))))
      ((= i n) sum)))

(print (run-queens 60))
