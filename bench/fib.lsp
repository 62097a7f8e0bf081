; FIB: doubly recursive calls of a one-argument function.
; (FIB 24) is 46368 after 150049 calls; the run repeats it and prints the sum mod 1000003.

(defun fib (n)
  (if (< n 2)
      n
      (+ (fib (- n 1)) (fib (- n 2)))))

(defun run-fib (n)
  (do ((i 0 (+ i 1))
       (sum 0 (rem (+ sum (fib 24)) 1000003)))
      ((= i n) sum)))

(print (run-fib 40))
