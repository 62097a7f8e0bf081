; Common Lisp twin of read-lines.lsp: READ-LINE is given NIL as its end-of-file value.

(defun count-lines (name)
  (let ((s (open name)) (n 0) (total 0))
    (do ((line (read-line s nil nil) (read-line s nil nil)))
        ((null line) (close s) (rem (+ n total) 1000003))
      (setq n (+ n 1) total (rem (+ total (length line)) 1000003)))))

(print (count-lines "lines.txt"))
