; DATABASE: a search of a database kept on property lists. Each of 100 new symbols holds
; under PATTERNS one to four data items drawn by an inline generator from a stock of lists,
; beside a few other properties; every query pattern is matched against every item of every
; symbol, and each match counts on the symbol's HITS property. In a pattern ? stands for any
; one element, * for any run of elements (none included) and a list for a nested list.
; Prints a mod 1000003 sum of the matches, weighted by the symbols' indices, over the rounds.
;
; Common Lisp version of database.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER, SETF of GET stands for PUTPROP
; and TRUNCATE of two arguments for the integer division /.

(defparameter *seed* 1)

(defun next-random ()
  (setq *seed* (rem (+ (* *seed* 25173) 13849) 65536)))

; The generator's low bits repeat with short periods: choices are taken from its high bits.

(defparameter *stock*
      '((a b c d e) (a (b c) d) (x y (z a) b c) (1 2 3 a b) (a a b b c c) ((a b) (c d))
        (b c d e f g) (e d c b a) (a (b (c d)) e) (3 2 1) (x (y) z a) (c c c a)
        (a 1 b 2 c 3) ((x y) a (z) b) (d e (f g) a b c) (a b (c) d (e f))))

(defparameter *queries*
      '((* a *) (a * e) (? b *) (* (? ?) *) (* 3 *) (a ? ? d *) (* c c *) ((* a *) *)
        (* b (? *) *) (* a) (? ? ?) (* (* (c *) *) *) (x * b c) (* 2 ? 3 *)))

(defun make-entry (index)
  (let ((symbol (gensym)))
    (do ((k (+ 1 (truncate (next-random) 16384)) (- k 1))
         (items nil (cons (nth (truncate (next-random) 4096) *stock*) items)))
        ((= k 0) (setf (get symbol 'patterns) items)))
    (setf (get symbol 'hits) 0)
    (setf (get symbol 'weight) (truncate (next-random) 1024))
    (setf (get symbol 'kind) 'entry)
    (setf (get symbol 'index) index)
    symbol))

(defun make-database (n)
  (do ((i 0 (+ i 1))
       (db nil (cons (make-entry i) db)))
      ((= i n) db)))

(defparameter *database* (make-database 100))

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
          (setf (get symbol 'hits) (+ (get symbol 'hits) 1))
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
