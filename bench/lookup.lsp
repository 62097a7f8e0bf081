; LOOKUP: ASSOC in an association list and GET in a property list, 50 symbol keys each.
; Prints the sum of the values found mod 1000003.

(setq *keys* '(k00 k01 k02 k03 k04 k05 k06 k07 k08 k09 k10 k11 k12 k13 k14 k15 k16
               k17 k18 k19 k20 k21 k22 k23 k24 k25 k26 k27 k28 k29 k30 k31 k32 k33
               k34 k35 k36 k37 k38 k39 k40 k41 k42 k43 k44 k45 k46 k47 k48 k49))

(setq *alist* nil)

; Both tables end up with K49 first, so the two searches walk the same distance.
(do ((l *keys* (cdr l))
     (i 0 (+ i 1)))
    ((null l))
  (setq *alist* (cons (cons (car l) i) *alist*))
  (putprop 'dict i (car l)))

(defun lookup-round ()
  (do ((l *keys* (cdr l))
       (s 0))
      ((null l) s)
    (setq s (+ s (cdr (assoc (car l) *alist*)) (get 'dict (car l))))))

(defun run-lookup (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (lookup-round)) 1000003)))
      ((= i n) s)))

(print (run-lookup 20000))
