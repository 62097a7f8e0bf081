; Common Lisp twin of write-text.lsp: OPEN is told to replace an existing out.txt.

(defun write-file (name n)
  (let ((o (open name :direction :output :if-exists :supersede)))
    (dotimes (i n)
      (princ "The quick brown fox jumps over the lazy dog " o)
      (format o "~a ~a~%" i "done"))
    (close o)
    n))

(print (write-file "out.txt" 190000))
