; LOOP-PROG: a counting loop made of PROG, SETQ, IF and GO; compare with LOOP-DO.
; Each pass counts to 1000000; the run prints the sum of the passes.

(defun count-prog ()
  (prog ((i 0))
   l (setq i (+ i 1))
     (if (< i 1000000) (go l))
     (return i)))

(defun run-loop (n)
  (do ((r 0 (+ r 1))
       (sum 0 (+ sum (count-prog))))
      ((= r n) sum)))

(print (run-loop 10))
