// The symbols the interpreter refers to directly, entered in a fixed order when a fresh
// workspace is built and re-found after every restore.
#pragma once

#include "memory/node.h"

// clang-format off
#define SYSTEM_SYMBOLS(X) \
  X(s_UNBOUND, "*UNBOUND*") X(s_T, "T") X(s_DOT, ".") \
  X(s_QUOTE, "QUOTE") X(s_FUNCTION, "FUNCTION") X(s_BACKQUOTE, "BACKQUOTE") \
  X(s_COMMA, "COMMA") X(s_COMMA_AT, "COMMA-AT") \
  X(s_LAMBDA, "LAMBDA") X(s_MACRO, "MACRO") X(s_EQL, "EQL") \
  X(s_INTEGER_FORMAT, "*INTEGER-FORMAT*") X(s_FLOAT_FORMAT, "*FLOAT-FORMAT*") \
  X(s_PLUS, "+") X(s_PLUS2, "++") X(s_PLUS3, "+++") \
  X(s_STAR, "*") X(s_STAR2, "**") X(s_STAR3, "***") X(s_MINUS, "-") \
  X(s_SETF_PROP, "*SETF*") X(s_CAR, "CAR") X(s_CDR, "CDR") X(s_NTH, "NTH") X(s_AREF, "AREF") \
  X(s_GET, "GET") X(s_SYMBOL_VALUE, "SYMBOL-VALUE") X(s_SYMBOL_FUNCTION, "SYMBOL-FUNCTION") \
  X(s_SYMBOL_PLIST, "SYMBOL-PLIST") \
  X(s_READTABLE, "*READTABLE*") X(k_WHITE_SPACE, ":WHITE-SPACE") X(k_CONSTITUENT, ":CONSTITUENT") \
  X(k_NMACRO, ":NMACRO") X(k_TMACRO, ":TMACRO") X(k_SESCAPE, ":SESCAPE") X(k_MESCAPE, ":MESCAPE") \
  X(k_TEST, ":TEST") X(k_TEST_NOT, ":TEST-NOT") \
  X(k_DIRECTION, ":DIRECTION") X(k_INPUT, ":INPUT") X(k_OUTPUT, ":OUTPUT") \
  X(s_PRINT_CASE, "*PRINT-CASE*") X(k_UPCASE, ":UPCASE") X(k_DOWNCASE, ":DOWNCASE") \
  X(k_START, ":START") X(k_END, ":END") X(k_START1, ":START1") X(k_END1, ":END1") \
  X(k_START2, ":START2") X(k_END2, ":END2") \
  X(k_VERBOSE, ":VERBOSE") X(k_PRINT, ":PRINT") X(k_COUNT, ":COUNT") X(k_KEY, ":KEY") \
  X(s_OPTIONAL, "&OPTIONAL") X(s_REST, "&REST") X(s_KEY, "&KEY") X(s_AUX, "&AUX") \
  X(s_ALLOW_OTHER_KEYS, "&ALLOW-OTHER-KEYS") \
  X(s_STANDARD_INPUT, "*STANDARD-INPUT*") X(s_STANDARD_OUTPUT, "*STANDARD-OUTPUT*") \
  X(s_ERROR_OUTPUT, "*ERROR-OUTPUT*") X(s_DEBUG_IO, "*DEBUG-IO*") X(s_TRACE_OUTPUT, "*TRACE-OUTPUT*") \
  X(s_EVALHOOK, "*EVALHOOK*") X(s_APPLYHOOK, "*APPLYHOOK*") X(s_TRACELIST, "*TRACELIST*") \
  X(s_TRACENABLE, "*TRACENABLE*") X(s_TRACELIMIT, "*TRACELIMIT*") X(s_BREAKENABLE, "*BREAKENABLE*") \
  X(s_GC_FLAG, "*GC-FLAG*") X(s_GC_HOOK, "*GC-HOOK*") \
  X(s_TYPE_SUBR, "SUBR") X(s_TYPE_FSUBR, "FSUBR") X(s_TYPE_CONS, "CONS") X(s_TYPE_SYMBOL, "SYMBOL") \
  X(s_TYPE_FIXNUM, "FIXNUM") X(s_TYPE_FLONUM, "FLONUM") X(s_TYPE_STRING, "STRING") \
  X(s_TYPE_OBJECT, "OBJECT") X(s_TYPE_FILE_STREAM, "FILE-STREAM") X(s_TYPE_ARRAY, "ARRAY") \
  X(s_TYPE_CLOSURE, "CLOSURE") X(s_TYPE_CHARACTER, "CHARACTER") X(s_TYPE_UNNAMED_STREAM, "UNNAMED-STREAM") \
  X(s_SELF, "SELF") X(k_NEW, ":NEW") X(k_ISNEW, ":ISNEW")
// clang-format on

#define DECLARE_SYSTEM_SYMBOL(var, name) extern Node* var;
SYSTEM_SYMBOLS(DECLARE_SYSTEM_SYMBOL)
#undef DECLARE_SYSTEM_SYMBOL

// The base classes, taken from the values of OBJECT and CLASS (symbol OBJECT is s_TYPE_OBJECT).
extern Node* s_CLASS;
extern Node* object_class;
extern Node* class_class;

void setup_system_symbols();  // enters the symbols in order, resets T, *UNBOUND* and the streams
// Gives the standard stream symbols the console streams they had at start again, without
// allocating; false when they held them already.
bool restore_console_streams();
void build_fresh_workspace();

// Truth value of a C++ condition.
inline Node* lisp_bool(bool b) { return b ? s_T : NIL; }
