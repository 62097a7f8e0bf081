; READ-LINES: READ-LINE over the generated 50 MB file lines.txt (made by bench/files); prints
; the number of lines plus their total length, mod 1000003.

(defun count-lines (name)
  (let ((s (open name)) (n 0) (total 0))
    (do ((line (read-line s) (read-line s)))
        ((null line) (close s) (rem (+ n total) 1000003))
      (setq n (+ n 1) total (rem (+ total (length line)) 1000003)))))

(print (count-lines "lines.txt"))
