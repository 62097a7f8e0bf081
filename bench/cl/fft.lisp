; FFT: a radix-2 fast Fourier transform of 1024 complex doubles held in two vectors, in
; place: the bit-reversal permutation, then butterflies with factors from COS and SIN, and
; the inverse transform back. The input is the integers (7 I) mod 11; each round transforms
; it and back and takes three whole numbers that do not depend on how the last bits round:
; the energy of the spectrum divided by N (the sum of the squared inputs), the rounded sum
; of the absolute values of the spectrum's real parts, and the sum of the rounded values
; that came back. Prints their mod 1000003 sum over the rounds.
;
; Common Lisp version of fft.lsp for the CLISP and ECL runs: the same algorithm and
; checksum; global variables are declared with DEFPARAMETER, the numbers are DOUBLE-FLOATs
; as they are in the original (FLOAT of one argument gives a SINGLE-FLOAT), and TRUNCATE of
; two arguments stands for the integer division / where it may leave a fraction.

(defparameter *n* 1024)
(defparameter *pi* 3.141592653589793d0)
(defparameter *re* (make-array *n*))
(defparameter *im* (make-array *n*))

(defun fill-input ()
  (dotimes (i *n*)
    (setf (aref *re* i) (float (rem (* 7 i) 11) 1d0))
    (setf (aref *im* i) 0d0)))

(defun swap-elements (v i j)
  (let ((x (aref v i)))
    (setf (aref v i) (aref v j))
    (setf (aref v j) x)))

; Puts element I at the index whose bits are those of I reversed.
(defun bit-reverse ()
  (do ((i 0 (+ i 1))
       (j 0))
      ((= i *n*))
    (when (< i j)
      (swap-elements *re* i j)
      (swap-elements *im* i j))
    (let ((bit (/ *n* 2)))
      (do ()
          ((= (logand j bit) 0))
        (setq j (- j bit))
        (setq bit (truncate bit 2)))
      (setq j (+ j bit)))))

; The transform in place; SIGN is -1d0 for the forward transform and 1d0 for the inverse.
(defun fft (sign)
  (bit-reverse)
  (do ((len 2 (* len 2)))
      ((> len *n*))
    (let ((half (/ len 2))
          (theta (/ (* sign 2d0 *pi*) (float len 1d0))))
      (dotimes (j half)
        (let ((wr (cos (* theta (float j 1d0))))
              (wi (sin (* theta (float j 1d0)))))
          (do ((i j (+ i len)))
              ((>= i *n*))
            (let* ((k (+ i half))
                   (xr (aref *re* k))
                   (xi (aref *im* k))
                   (tr (- (* wr xr) (* wi xi)))
                   (ti (+ (* wr xi) (* wi xr)))
                   (ur (aref *re* i))
                   (ui (aref *im* i)))
              (setf (aref *re* k) (- ur tr))
              (setf (aref *im* k) (- ui ti))
              (setf (aref *re* i) (+ ur tr))
              (setf (aref *im* i) (+ ui ti)))))))))

(defun energy ()
  (do ((i 0 (+ i 1))
       (s 0d0 (+ s (* (aref *re* i) (aref *re* i)) (* (aref *im* i) (aref *im* i)))))
      ((= i *n*) s)))

(defun sum-of-absolute-real-parts ()
  (do ((i 0 (+ i 1))
       (s 0d0 (+ s (abs (aref *re* i)))))
      ((= i *n*) s)))

; The sum of the values after the inverse transform (scaled by 1/N), each rounded to the
; nearest whole number; none is negative but by a rounding error.
(defun sum-of-rounded-values ()
  (do ((i 0 (+ i 1))
       (s 0 (+ s (truncate (+ (/ (aref *re* i) (float *n* 1d0)) 0.5d0)))))
      ((= i *n*) s)))

(defun fft-round ()
  (fill-input)
  (fft -1d0)
  (let ((e (truncate (+ (/ (energy) (float *n* 1d0)) 0.5d0)))
        (a (truncate (+ (sum-of-absolute-real-parts) 0.5d0))))
    (fft 1d0)
    (+ e a (sum-of-rounded-values))))

(defun run-fft (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ (* s 3) (fft-round)) 1000003)))
      ((= i n) s)))

(print (run-fft 40))
