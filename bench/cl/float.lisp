; FLOAT: a numeric loop over doubles with FLOAT, *, + and SQRT.
; Prints the whole thousands of the sum of (SQRT (* (FLOAT I) 1.5)) for I below 2000000.
;
; Common Lisp version of float.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER, and the numbers are
; DOUBLE-FLOATs as they are in the original (FLOAT of one argument gives a SINGLE-FLOAT).

(defun float-loop (n)
  (do ((i 0 (+ i 1))
       (s 0d0 (+ s (sqrt (* (float i 1d0) 1.5d0)))))
      ((= i n) s)))

(print (truncate (/ (float-loop 2000000) 1000d0)))
