; LOOP-DO: the counting loop of LOOP-PROG written with DO.
; Each pass counts to 1000000; the run prints the sum of the passes.

(defun count-do ()
  (do ((i 0 (+ i 1)))
      ((>= i 1000000) i)))

(defun run-loop (n)
  (do ((r 0 (+ r 1))
       (sum 0 (+ sum (count-do))))
      ((= r n) sum)))

(print (run-loop 10))
