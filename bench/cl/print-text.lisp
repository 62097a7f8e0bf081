;; PRINT-TEXT: 10 MB written to the standard output, 125000 lines of 80 characters through
;; PRINC and TERPRI. Common Lisp version of print-text.lsp.

(defparameter *line* "Printing to the console, one line of eighty characters at a time, 10 MB in all.")

(dotimes (i 125000) (princ *line*) (terpri))
