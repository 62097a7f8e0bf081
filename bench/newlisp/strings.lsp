; STRINGS: building, cutting and comparing strings.
; newLISP version of strings.lsp: the same algorithm and checksum. APPEND stands for STRCAT,
; SLICE (string, start, length) for SUBSEQ (string, start, end), and < and = compare strings.

(setq *words* '("alpha" "bravo" "charlie" "delta" "echo" "foxtrot" "golf" "hotel"
                "india" "juliet" "kilo" "lima" "mike" "november" "oscar" "papa"))

(define (string-round)
  (let ((cnt 0)
        (prev ""))
    (dolist (a *words*)
      (dolist (b *words*)
        (letn ((s (append a "-" b))
               (inner (slice s 1 (- (length s) 2))))
          (if (< inner prev) (setq cnt (+ cnt 1)))
          (if (= (slice s 0 (length a)) a) (setq cnt (+ cnt 2)))
          (if (= inner prev) (setq cnt (+ cnt 4)))
          (setq cnt (+ cnt (length inner)))
          (setq prev inner))))
    cnt))

(define (run-strings n)
  (let ((s 0))
    (dotimes (i n)
      (setq s (% (+ s (string-round)) 1000003)))
    s))

(println (run-strings 2000))
(exit)
