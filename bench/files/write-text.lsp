; WRITE-TEXT: writes 10 MB to the file out.txt through PRINC and FORMAT, 190000 lines of 44
; bytes from PRINC and about 12 from FORMAT; prints the number of lines.

(defun write-file (name n)
  (let ((o (open name :direction :output)))
    (dotimes (i n)
      (princ "The quick brown fox jumps over the lazy dog " o)
      (format o "~a ~a~%" i "done"))
    (close o)
    n))

(print (write-file "out.txt" 190000))
