; FFT: a radix-2 fast Fourier transform of 1024 complex doubles held in two vectors, in
; place: the bit-reversal permutation, then butterflies with factors from COS and SIN, and
; the inverse transform back. The input is the integers (7 I) mod 11; each round transforms
; it and back and takes three whole numbers that do not depend on how the last bits round:
; the energy of the spectrum divided by N (the sum of the squared inputs), the rounded sum
; of the absolute values of the spectrum's real parts, and the sum of the rounded values
; that came back. Prints their mod 1000003 sum over the rounds.

(setq *n* 1024)
(setq *pi* 3.141592653589793)
(setq *re* (make-array *n*))
(setq *im* (make-array *n*))

(defun fill-input ()
  (dotimes (i *n*)
    (setf (aref *re* i) (float (rem (* 7 i) 11)))
    (setf (aref *im* i) 0.0)))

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
        (setq bit (/ bit 2)))
      (setq j (+ j bit)))))

; The transform in place; SIGN is -1.0 for the forward transform and 1.0 for the inverse.
(defun fft (sign)
  (bit-reverse)
  (do ((len 2 (* len 2)))
      ((> len *n*))
    (let ((half (/ len 2))
          (theta (/ (* sign 2.0 *pi*) (float len))))
      (dotimes (j half)
        (let ((wr (cos (* theta (float j))))
              (wi (sin (* theta (float j)))))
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
       (s 0.0 (+ s (* (aref *re* i) (aref *re* i)) (* (aref *im* i) (aref *im* i)))))
      ((= i *n*) s)))

(defun sum-of-absolute-real-parts ()
  (do ((i 0 (+ i 1))
       (s 0.0 (+ s (abs (aref *re* i)))))
      ((= i *n*) s)))

; The sum of the values after the inverse transform (scaled by 1/N), each rounded to the
; nearest whole number; none is negative but by a rounding error.
(defun sum-of-rounded-values ()
  (do ((i 0 (+ i 1))
       (s 0 (+ s (truncate (+ (/ (aref *re* i) (float *n*)) 0.5)))))
      ((= i *n*) s)))

(defun fft-round ()
  (fill-input)
  (fft -1.0)
  (let ((e (truncate (+ (/ (energy) (float *n*)) 0.5)))
        (a (truncate (+ (sum-of-absolute-real-parts) 0.5))))
    (fft 1.0)
    (+ e a (sum-of-rounded-values))))

(defun run-fft (n)
  (do ((i 0 (+ i 1))
       (s 0 (rem (+ (* s 3) (fft-round)) 1000003)))
      ((= i n) s)))

(print (run-fft 40))
