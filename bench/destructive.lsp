; DESTRUCTIVE: lists relinked in place with NCONC, RPLACD, DELETE and a reversal written
; with RPLACD. Each round builds two lists of 500, joins, thins and turns them over.

(defun make-range (n)
  (do ((i (- n 1) (- i 1))
       (l nil (cons i l)))
      ((< i 0) l)))

(defun reverse-in-place (l)
  (do ((prev nil)
       (next nil))
      ((null l) prev)
    (setq next (cdr l))
    (rplacd l prev)
    (setq prev l)
    (setq l next)))

(defun destructive-round (k)
  (let ((a (make-range 500))
        (b (make-range 500)))
    (setq a (reverse-in-place a))
    (setq a (nconc a b))
    (setq a (delete k a))
    (setq a (reverse-in-place a))
    (rplacd (last a) (list k))
    (+ (length a) (car a) (car (last a)))))

(defun run-destructive (n)
  (do ((i 0 (+ i 1))
       (sum 0 (rem (+ (* sum 7) (destructive-round (rem i 500))) 1000003)))
      ((= i n) sum)))

(print (run-destructive 2000))
