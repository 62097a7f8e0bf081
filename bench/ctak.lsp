; CTAK: TAK returning its results by THROW: every call throws its value to a CATCH around
; it, so each result passes a CATCH frame. Prints the sum of (CTAK 18 12 6) over the runs.

(defun ctak (x y z)
  (catch 'ctak (ctak-aux x y z)))

(defun ctak-aux (x y z)
  (if (not (< y x))
      (throw 'ctak z)
      (ctak-aux (catch 'ctak (ctak-aux (- x 1) y z))
                (catch 'ctak (ctak-aux (- y 1) z x))
                (catch 'ctak (ctak-aux (- z 1) x y)))))

(defun run-ctak (n)
  (do ((i 0 (+ i 1))
       (sum 0 (+ sum (ctak 18 12 6))))
      ((= i n) sum)))

(print (run-ctak 60))
