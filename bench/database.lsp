; DATABASE: a search of a database kept on property lists. Each of 100 new symbols holds
; under PATTERNS one to four data items drawn by an inline generator from a stock of lists,
; beside a few other properties; every query pattern is matched against every item of every
; symbol, and each match counts on the symbol's HITS property. In a pattern ? stands for any
; one element, * for any run of elements (none included) and a list for a nested list.
; Prints a mod 1000003 sum of the matches, weighted by the symbols' indices, over the rounds.

(setq *seed* 1)

(defun next-random ()
  (setq *seed* (rem (+ (* *seed* 25173) 13849) 65536)))

; The generator's low bits repeat with short periods: choices are taken from its high bits.

(setq *stock*
      '((a b c d e) (a (b c) d) (x y (z a) b c) (1 2 3 a b) (a a b b c c) ((a b) (c d))
        (b c d e f g) (e d c b a) (a (b (c d)) e) (3 2 1) (x (y) z a) (c c c a)
        (a 1 b 2 c 3) ((x y) a (z) b) (d e (f g) a b c) (a b (c) d (e f))))

(setq *queries*
      '((* a *) (a * e) (? b *) (* (? ?) *) (* 3 *) (a ? ? d *) (* c c *) ((* a *) *)
        (* b (? *) *) (* a) (? ? ?) (* (* (c *) *) *) (x * b c) (* 2 ? 3 *)))

(defun make-entry (index)
  (let ((symbol (gensym)))
    (do ((k (+ 1 (/ (next-random) 16384)) (- k 1))
         (items nil (cons (nth (/ (next-random) 4096) *stock*) items)))
        ((= k 0) (putprop symbol items 'patterns)))
    (putprop symbol 0 'hits)
    (putprop symbol (/ (next-random) 1024) 'weight)
    (putprop symbol 'entry 'kind)
    (putprop symbol index 'index)
    symbol))

(defun make-database (n)
  (do ((i 0 (+ i 1))
       (db nil (cons (make-entry i) db)))
      ((= i n) db)))

(setq *database* (make-database 100))

; Whether the pattern matches the data item.
(defun match-item (pattern item)
  (cond ((null pattern) (null item))
        ((eq (car pattern) '*)
         (or (match-item (cdr pattern) item)
             (and item (match-item pattern (cdr item)))))
        ((null item) nil)
        ((eq (car pattern) '?) (match-item (cdr pattern) (cdr item)))
        ((consp (car pattern))
         (and (consp (car item))
              (match-item (car pattern) (car item))
              (match-item (cdr pattern) (cdr item))))
        ((eql (car pattern) (car item)) (match-item (cdr pattern) (cdr item)))
        (t nil)))

; The weighted number of matches of the query in the database.
(defun search-database (query)
  (let ((sum 0))
    (dolist (symbol *database* sum)
      (dolist (item (get symbol 'patterns))
        (when (match-item query item)
          (putprop symbol (+ (get symbol 'hits) 1) 'hits)
          (setq sum (+ sum 1 (get symbol 'index))))))))

(defun search-round ()
  (let ((sum 0))
    (dolist (query *queries* sum)
      (setq sum (+ sum (search-database query))))))

(defun total-hits ()
  (let ((sum 0))
    (dolist (symbol *database* sum)
      (setq sum (+ sum (* (get symbol 'hits) (get symbol 'weight)))))))

(defun run-database (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ (* s 3) (search-round)) 1000003)))
      ((= i n) (rem (+ s (total-hits)) 1000003))))

(print (run-database 100))
