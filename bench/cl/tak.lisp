; TAK: deep recursion through three-argument calls and fixnum arithmetic.
; (TAK 18 12 6) is 7 after 63609 calls; the run repeats it and prints the sum.
;
; Common Lisp version of tak.lsp for the CLISP and ECL runs: the same algorithm and
; checksum.

(defun tak (x y z)
  (if (not (< y x))
      z
      (tak (tak (- x 1) y z)
           (tak (- y 1) z x)
           (tak (- z 1) x y))))

(defun run-tak (n)
  (do ((i 0 (+ i 1))
       (sum 0 (+ sum (tak 18 12 6))))
      ((= i n) sum)))

(print (run-tak 80))
