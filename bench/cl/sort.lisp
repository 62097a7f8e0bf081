; SORT: SORT with the predicate < on lists of 1000 pseudo-random fixnums from an inline
; generator (x := (x * 25173 + 13849) mod 65536, from 1), a fresh list each round.
; Prints a mod 1000003 sum of the first, middle and last element of every sorted list.
;
; Common Lisp version of sort.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defparameter *seed* 1)

(defun next-random ()
  (setq *seed* (rem (+ (* *seed* 25173) 13849) 65536)))

(defun random-list (n)
  (do ((i 0 (+ i 1))
       (l nil (cons (next-random) l)))
      ((= i n) l)))

(defun sort-round ()
  (let ((l (sort (random-list 1000) #'<)))
    (+ (car l) (nth 500 l) (car (last l)))))

(defun run-sort (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ (* s 3) (sort-round)) 1000003)))
      ((= i n) s)))

(print (run-sort 1000))
