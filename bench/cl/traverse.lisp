; TRAVERSE: repeated depth-first traversals of a random graph of records, marking each node
; as it is reached so that it is visited once per traversal. The nodes are vectors (mark,
; sons, key, visits); node I is a son of a randomly chosen earlier node and of a second one,
; and every traversal adds one more such link before it starts, from an inline generator.
; Prints a mod 1000003 sum of the keys weighted by the depths at which they were reached,
; and of the visit counts weighted by the keys.
;
; Common Lisp version of traverse.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER and TRUNCATE of two arguments
; stands for the integer division /.

(defparameter *seed* 1)

(defun next-random ()
  (setq *seed* (rem (+ (* *seed* 25173) 13849) 65536)))

; A number below N from the generator's high bits (its low bits have short periods).
(defun random-below (n)
  (rem (truncate (next-random) 16) n))

(defun make-node (key)
  (let ((node (make-array 4)))
    (setf (aref node 0) -1)
    (setf (aref node 1) nil)
    (setf (aref node 2) key)
    (setf (aref node 3) 0)
    node))

(defun add-son (parent son)
  (setf (aref parent 1) (cons son (aref parent 1))))

(defparameter *size* 1000)
(defparameter *nodes* (make-array *size*))

; A link from a random node before I to node I.
(defun add-link (i)
  (add-son (aref *nodes* (random-below i)) (aref *nodes* i)))

(defun make-graph ()
  (dotimes (i *size*)
    (setf (aref *nodes* i) (make-node (random-below 100))))
  (do ((i 1 (+ i 1)))
      ((= i *size*))
    (add-link i)
    (add-link i)))

(make-graph)

; The sum of the keys of the nodes first reached from NODE, each times its depth.
(defun traverse (node mark depth)
  (if (= (aref node 0) mark)
      0
      (let ((sum (* (aref node 2) depth)))
        (setf (aref node 0) mark)
        (setf (aref node 3) (+ (aref node 3) 1))
        (dolist (son (aref node 1) sum)
          (setq sum (+ sum (traverse son mark (+ depth 1))))))))

(defun visit-sum ()
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ s (* (aref (aref *nodes* i) 3) (aref (aref *nodes* i) 2))) 1000003)))
      ((= i *size*) s)))

(defun run-traverse (n)
  (do ((r 0 (+ r 1))
       (s 0 (rem (+ (* s 3) (traverse (aref *nodes* 0) r 0)) 1000003)))
      ((= r n) (rem (+ s (visit-sum)) 1000003))
    (add-link (+ 1 (random-below (- *size* 1))))))

(print (run-traverse 400))
