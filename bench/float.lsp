; FLOAT: a numeric loop over doubles with FLOAT, *, + and SQRT.
; Prints the whole thousands of the sum of (SQRT (* (FLOAT I) 1.5)) for I below 2000000.

(defun float-loop (n)
  (do ((i 0 (+ i 1))
       (s 0.0 (+ s (sqrt (* (float i) 1.5)))))
      ((= i n) s)))

(print (truncate (/ (float-loop 2000000) 1000.0)))
