;; PRINT-NUMBERS: about 10 MB written to the standard output by PRINT of the integers below
;; 1250000, each on a line of its own. Common Lisp version of print-numbers.lsp.

(dotimes (i 1250000) (print i))
