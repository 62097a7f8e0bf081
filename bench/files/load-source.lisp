; Common Lisp twin of load-source.lsp: *ACC* is declared with DEFPARAMETER.

(defparameter *acc* 0)
(load "source.lsp" :verbose nil)
(print *acc*)
