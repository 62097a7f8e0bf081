; CATCH-THROW: THROWs out of a called function to a CATCH around the call, five passes
; of 100000. Prints the sum of the thrown values mod 1000003.

(defun thrower (i)
  (throw 'done i))

(defun run-catch (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (catch 'done (thrower i))) 1000003)))
      ((= i n) s)))

(defun run-passes (n)
  (do ((r 0 (+ r 1))
       (s 0 (rem (+ s (run-catch 100000)) 1000003)))
      ((= r n) s)))

(print (run-passes 5))
