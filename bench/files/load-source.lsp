; LOAD-SOURCE: LOAD of the generated 5 MB source file source.lsp (made by bench/files): DEFUNs
; and SETQs that sum into *ACC*; prints *ACC*.

(setq *acc* 0)
(load "source.lsp" :verbose nil)
(print *acc*)
