// The read table: the initial 256-entry table and the lookup of a character's entry.
#include <initializer_list>

#include "memory/alloc.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"
#include "syntax/reader.h"

namespace {

constexpr int READ_TABLE_SIZE = 256;

// The punctuation characters that are constituents besides the letters.
constexpr const char* CONSTITUENT_PUNCTUATION = "!$%&*+-./0123456789:<=>?@[]^_{}~";

struct MacroEntry {
  char c;
  bool terminating;
  Builtin handler;
  int slot;
};

// The handlers live in the function table slots 0 to 7, which have no Lisp name.
constexpr MacroEntry MACRO_ENTRIES[] = {
    {'#', false, read_macro_sharp, 0}, {'\'', true, read_macro_quote, 1},
    {'"', true, read_macro_string, 2}, {'`', true, read_macro_backquote, 3},
    {',', true, read_macro_comma, 4},  {'(', true, read_macro_open, 5},
    {')', true, read_macro_close, 6},  {';', true, read_macro_comment, 7},
};

}  // namespace

void init_read_table() {
  Node* table;
  protect(&table);
  table = new_vector(READ_TABLE_SIZE);
  for (int c : {9, 10, 12, 13, 32}) vec_set(table, c, k_WHITE_SPACE);
  for (const char* p = CONSTITUENT_PUNCTUATION; *p; ++p)
    vec_set(table, static_cast<unsigned char>(*p), k_CONSTITUENT);
  for (int c = 'A'; c <= 'Z'; ++c) {
    vec_set(table, c, k_CONSTITUENT);
    vec_set(table, c - 'A' + 'a', k_CONSTITUENT);
  }
  vec_set(table, '\\', k_SESCAPE);
  vec_set(table, '|', k_MESCAPE);
  for (const MacroEntry& m : MACRO_ENTRIES) {
    Node* entry = make_cons(m.terminating ? k_TMACRO : k_NMACRO,
                            make_subr(m.handler, SUBR, m.slot));  // make_cons keeps the SUBR
    vec_set(table, static_cast<unsigned char>(m.c), entry);
  }
  set_sym_value(s_READTABLE, table);
  unprotect();
}

Node* read_table_entry(int c) {
  Node* table = sym_value(s_READTABLE);
  if (arrayp(table) && c >= 0 && c < vec_size(table)) return vec_ref(table, c);
  return NIL;
}
