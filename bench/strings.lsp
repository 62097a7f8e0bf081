; STRINGS: building with STRCAT, cutting with SUBSEQ, comparing with STRING< and STRING=.
; Each round joins every ordered pair of 16 words; prints a count mod 1000003.

(setq *words* '("alpha" "bravo" "charlie" "delta" "echo" "foxtrot" "golf" "hotel"
                "india" "juliet" "kilo" "lima" "mike" "november" "oscar" "papa"))

(defun string-round ()
  (let ((cnt 0)
        (prev ""))
    (dolist (a *words*)
      (dolist (b *words*)
        (let* ((s (strcat a "-" b))
               (inner (subseq s 1 (- (length s) 1))))
          (if (string< inner prev) (setq cnt (+ cnt 1)))
          (if (string= (subseq s 0 (length a)) a) (setq cnt (+ cnt 2)))
          (if (string= inner prev) (setq cnt (+ cnt 4)))
          (setq cnt (+ cnt (length inner)))
          (setq prev inner))))
    cnt))

(defun run-strings (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (string-round)) 1000003)))
      ((= i n) s)))

(print (run-strings 2000))
