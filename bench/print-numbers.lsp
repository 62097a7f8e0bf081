; PRINT-NUMBERS: about 10 MB written to the standard output by PRINT of the integers below
; 1250000, each on a line of its own. Run by bench/terminal-output.

(dotimes (i 1250000) (print i))
