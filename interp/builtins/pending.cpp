// Built-ins that are not implemented yet. Each signals "function not implemented"; a routine
// leaves this list when its family lands, so that none is forgotten.
#include "builtins/builtins.h"

#include "eval/errors.h"

#define PENDING(routine) \
  Node* routine() { lisp_fail("function not implemented"); }

PENDING(method_class_new)  // slot 10
PENDING(method_class_isnew)  // slot 11
PENDING(method_class_answer)  // slot 12
PENDING(method_object_isnew)  // slot 13
PENDING(method_object_class)  // slot 14
PENDING(method_object_show)  // slot 15
PENDING(builtin_quote)  // QUOTE
PENDING(builtin_function)  // FUNCTION
PENDING(builtin_backquote)  // BACKQUOTE
PENDING(builtin_lambda)  // LAMBDA
PENDING(builtin_setq)  // SETQ
PENDING(builtin_setf)  // SETF
PENDING(builtin_defun)  // DEFUN
PENDING(builtin_defmacro)  // DEFMACRO
PENDING(builtin_cond)  // COND
PENDING(builtin_case)  // CASE
PENDING(builtin_and)  // AND
PENDING(builtin_or)  // OR
PENDING(builtin_let)  // LET
PENDING(builtin_let_star)  // LET*
PENDING(builtin_if)  // IF
PENDING(builtin_prog)  // PROG
PENDING(builtin_prog_star)  // PROG*
PENDING(builtin_prog1)  // PROG1
PENDING(builtin_prog2)  // PROG2
PENDING(builtin_progn)  // PROGN
PENDING(builtin_go)  // GO
PENDING(builtin_return)  // RETURN
PENDING(builtin_do)  // DO
PENDING(builtin_do_star)  // DO*
PENDING(builtin_dolist)  // DOLIST
PENDING(builtin_dotimes)  // DOTIMES
PENDING(builtin_catch)  // CATCH
PENDING(builtin_throw)  // THROW
PENDING(builtin_baktrace)  // BAKTRACE
PENDING(builtin_evalhook)  // EVALHOOK
PENDING(builtin_open)  // OPEN
PENDING(builtin_close)  // CLOSE
PENDING(builtin_dribble)  // DRIBBLE
PENDING(builtin_save)  // SAVE
PENDING(builtin_restore)  // RESTORE
PENDING(builtin_type_of)  // TYPE-OF
PENDING(builtin_exit)  // EXIT
PENDING(builtin_peek)  // PEEK
PENDING(builtin_poke)  // POKE
PENDING(builtin_address_of)  // ADDRESS-OF
PENDING(builtin_block)  // BLOCK
PENDING(builtin_return_from)  // RETURN-FROM
PENDING(builtin_tagbody)  // TAGBODY
PENDING(builtin_psetq)  // PSETQ
PENDING(builtin_flet)  // FLET
PENDING(builtin_labels)  // LABELS
PENDING(builtin_macrolet)  // MACROLET
PENDING(builtin_unwind_protect)  // UNWIND-PROTECT
PENDING(builtin_when)  // WHEN
PENDING(builtin_unless)  // UNLESS
PENDING(builtin_loop)  // LOOP
PENDING(builtin_send)  // SEND
PENDING(builtin_send_super)  // SEND-SUPER
PENDING(builtin_progv)  // PROGV
PENDING(builtin_get_lambda_expression)  // GET-LAMBDA-EXPRESSION
PENDING(builtin_trace)  // TRACE
PENDING(builtin_untrace)  // UNTRACE
PENDING(builtin_system)  // SYSTEM
PENDING(builtin_get_key)  // GET-KEY
