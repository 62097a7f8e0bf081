; REWRITE: a theorem prover by rewriting. Each rule (left right) is kept on the property list
; of the function symbol that heads its left side; a term is rewritten inside out, trying the
; rules of its head in order by one-way matching, to a normal form of IF terms, which is then
; checked to be a tautology by case analysis on its tests. Prints a mod 1000003 sum of the
; rewrites made and of the verdicts, over the rounds.
;
; Common Lisp version of rewrite.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER, SETF of GET stands for
; PUTPROP.

(defparameter *rules*
      '(((and p q) (if p (if q (t) (f)) (f)))
        ((or p q) (if p (t) (if q (t) (f))))
        ((not p) (if p (f) (t)))
        ((implies p q) (if p (if q (t) (f)) (t)))
        ((iff p q) (and (implies p q) (implies q p)))
        ((if (if a b c) d e) (if a (if b d e) (if c d e)))
        ((if (t) x y) x)
        ((if (f) x y) y)
        ((if x y y) y)
        ((equal x x) (t))
        ((equal (plus a b) (plus a c)) (equal b c))
        ((equal (append a b) (append a c)) (equal b c))
        ((plus (plus x y) z) (plus x (plus y z)))
        ((times x (plus y z)) (plus (times x y) (times x z)))
        ((times (times x y) z) (times x (times y z)))
        ((difference (plus x y) x) y)
        ((difference x x) (zero))
        ((zerop (zero)) (t))
        ((append (append x y) z) (append x (append y z)))
        ((reverse (append a b)) (append (reverse b) (reverse a)))
        ((reverse (reverse x)) x)
        ((length (append a b)) (plus (length a) (length b)))
        ((length (reverse x)) (length x))
        ((member x (append a b)) (or (member x a) (member x b)))
        ((member x (reverse y)) (member x y))
        ((lessp (plus x y) (plus x z)) (lessp y z))
        ((lessp x x) (f))))

(defun add-rule (rule)
  (let ((head (car (car rule))))
    (setf (get head 'rules) (append (get head 'rules) (list rule)))))

(dolist (rule *rules*) (add-rule rule))

; One-way matching of a pattern against a term: the atoms of the pattern are variables,
; bound in *BINDINGS* at their first occurrence and compared with EQUAL at the others.
(defparameter *bindings* nil)

(defun match-pattern (pattern term)
  (cond ((atom pattern)
         (let ((binding (assoc pattern *bindings*)))
           (cond (binding (equal (cdr binding) term))
                 (t (setq *bindings* (cons (cons pattern term) *bindings*))
                    t))))
        ((atom term) nil)
        ((eq (car pattern) (car term)) (match-args (cdr pattern) (cdr term)))
        (t nil)))

(defun match-args (patterns terms)
  (cond ((null patterns) (null terms))
        ((null terms) nil)
        ((match-pattern (car patterns) (car terms)) (match-args (cdr patterns) (cdr terms)))
        (t nil)))

; The term with every variable bound in BINDINGS replaced by its value.
(defun instantiate (term bindings)
  (if (atom term)
      (let ((binding (assoc term bindings)))
        (if binding (cdr binding) term))
      (cons (car term) (instantiate-args (cdr term) bindings))))

(defun instantiate-args (terms bindings)
  (if (null terms)
      nil
      (cons (instantiate (car terms) bindings) (instantiate-args (cdr terms) bindings))))

(defparameter *rewrites* 0)

(defun rewrite (term)
  (if (atom term)
      term
      (rewrite-with-rules (cons (car term) (rewrite-args (cdr term)))
                          (get (car term) 'rules))))

(defun rewrite-args (terms)
  (if (null terms)
      nil
      (cons (rewrite (car terms)) (rewrite-args (cdr terms)))))

(defun rewrite-with-rules (term rules)
  (cond ((null rules) term)
        ((progn (setq *bindings* nil) (match-pattern (car (car rules)) term))
         (setq *rewrites* (+ *rewrites* 1))
         (rewrite (instantiate (cadr (car rules)) *bindings*)))
        (t (rewrite-with-rules term (cdr rules)))))

; Whether the IF term X is true in every case, given the tests assumed true and false.
(defun tautologyp (x true-list false-list)
  (cond ((truep x true-list) t)
        ((falsep x false-list) nil)
        ((atom x) nil)
        ((eq (car x) 'if)
         (cond ((truep (cadr x) true-list)
                (tautologyp (caddr x) true-list false-list))
               ((falsep (cadr x) false-list)
                (tautologyp (cadddr x) true-list false-list))
               (t (and (tautologyp (caddr x) (cons (cadr x) true-list) false-list)
                       (tautologyp (cadddr x) true-list (cons (cadr x) false-list))))))
        (t nil)))

(defun truep (x l)
  (or (equal x '(t)) (member x l :test #'equal)))

(defun falsep (x l)
  (or (equal x '(f)) (member x l :test #'equal)))

; A chain of implications from A to E, which implies (IMPLIES A E), with terms of the
; theories above for the letters.
(defparameter *chain*
      '(implies (and (implies a b) (and (implies b c) (and (implies c d) (implies d e))))
                (implies a e)))

(defparameter *letters*
      '((a . (member x (append u (reverse v))))
        (b . (lessp (plus x y) (plus x (times y z))))
        (c . (or (equal (append u v) (append u w)) (zerop (difference (plus x y) x))))
        (d . (member y (reverse (append w (reverse u)))))
        (e . (not (lessp (length (reverse u)) (length (append v w)))))))

(defparameter *theorem* (instantiate *chain* *letters*))

; The same chain with the conclusion turned round, which does not follow.
(defparameter *non-theorem*
  (instantiate (list 'implies (cadr *chain*) '(implies e a)) *letters*))

(defun prove-term (term)
  (if (tautologyp (rewrite term) nil nil) 1 0))

(defun run-rewrite (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ (* s 3) (prove-term *theorem*) (* 2 (prove-term *non-theorem*))) 1000003)))
      ((= i n) (rem (+ s *rewrites*) 1000003))))

(print (run-rewrite 5))
