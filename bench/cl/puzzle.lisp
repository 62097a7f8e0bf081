; PUZZLE: every way of packing a box of 3 by 4 by 4 cells with two blocks of 1 by 2 by 4 and
; eight of 1 by 2 by 2 (4754 ways), by backtracking over vectors. The box is a vector of
; cells with a border of filled cells around it, wide enough that a piece reaching out of the
; box always meets one; each orientation of a piece is a vector of cell offsets from its
; lowest cell. The search fills the first empty cell with each piece still left in each
; orientation that fits, and goes on from there. Prints a mod 1000003 sum of the packings
; found and the pieces placed, over the rounds.
;
; Common Lisp version of puzzle.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER.

(defparameter *width* 3)
(defparameter *depth* 4)
(defparameter *height* 4)
(defparameter *border* 3)

; Strides of the padded box: a cell (x y z) of the box is at x + y*DY + z*DZ.
(defparameter *dy* (+ *width* *border*))
(defparameter *dz* (* *dy* (+ *depth* *border*)))
(defparameter *cells* (+ (* *dz* (+ *height* *border*)) 1))
(defparameter *last-cell* (+ (- *width* 1) (* (- *depth* 1) *dy*) (* (- *height* 1) *dz*)))
(defparameter *board* (make-array *cells*))

; The pieces: sizes along the three axes and how many there are of them.
(defparameter *pieces* '((1 2 4 2) (1 2 2 8)))
(defparameter *kinds* (length *pieces*))
(defparameter *orientations* (make-array *kinds*))
(defparameter *left* (make-array *kinds*))

(defun clear-board ()
  (dotimes (i *cells*)
    (setf (aref *board* i) 1))
  (dotimes (z *height*)
    (dotimes (y *depth*)
      (dotimes (x *width*)
        (setf (aref *board* (+ x (* y *dy*) (* z *dz*))) 0))))
  ; An empty cell after the last one of the box ends the search for an empty cell.
  (setf (aref *board* (- *cells* 1)) 0))

; The offsets of the cells of a block of A by B by C cells from its lowest cell.
(defun block-offsets (a b c)
  (let ((offsets (make-array (* a b c)))
        (i 0))
    (dotimes (z c offsets)
      (dotimes (y b)
        (dotimes (x a)
          (setf (aref offsets i) (+ x (* y *dy*) (* z *dz*)))
          (setq i (+ i 1)))))))

; Every distinct orientation of a block of A by B by C cells.
(defun block-orientations (a b c)
  (let ((sizes nil))
    (dolist (s (list (list a b c) (list a c b) (list b a c) (list b c a) (list c a b)
                     (list c b a)))
      (unless (member s sizes :test #'equal)
        (setq sizes (cons s sizes))))
    (mapcar #'(lambda (s) (block-offsets (car s) (cadr s) (caddr s))) (reverse sizes))))

(defun set-up ()
  (clear-board)
  (do ((k 0 (+ k 1))
       (p *pieces* (cdr p)))
      ((null p))
    (setf (aref *orientations* k) (block-orientations (car (car p)) (cadr (car p))
                                                      (caddr (car p))))
    (setf (aref *left* k) (cadddr (car p)))))

(defun fits (offsets base)
  (do ((i 0 (+ i 1))
       (n (length offsets)))
      ((= i n) t)
    (unless (= (aref *board* (+ base (aref offsets i))) 0)
      (return nil))))

(defun set-cells (offsets base value)
  (dotimes (i (length offsets))
    (setf (aref *board* (+ base (aref offsets i))) value)))

(defparameter *packings* 0)
(defparameter *placed* 0)

; Fills the box from the first empty cell at or after POS, in every way there is.
(defun fill-from (pos)
  (do ()
      ((= (aref *board* pos) 0))
    (setq pos (+ pos 1)))
  (if (> pos *last-cell*)
      (setq *packings* (+ *packings* 1))
      (dotimes (k *kinds*)
        (when (> (aref *left* k) 0)
          (dolist (offsets (aref *orientations* k))
            (when (fits offsets pos)
              (setq *placed* (+ *placed* 1))
              (set-cells offsets pos 1)
              (setf (aref *left* k) (- (aref *left* k) 1))
              (fill-from (+ pos 1))
              (setf (aref *left* k) (+ (aref *left* k) 1))
              (set-cells offsets pos 0)))))))

(defun run-puzzle (n)
  (set-up)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ (* s 3) *packings* *placed*) 1000003)))
      ((= i n) s)
    (setq *packings* 0)
    (setq *placed* 0)
    (fill-from 0)))

(print (run-puzzle 3))
