// The symbol table: hashing, interning, uninterned symbols and property lists.
#include "symbols/symbol_table.h"

#include <cstring>

#include "memory/alloc.h"
#include "memory/gc.h"
#include "symbols/system_symbols.h"

// Keeps interned symbols in a vector of bucket lists, held as the value of *OBARRAY*, and
// properties in flat lists of alternating indicators and values. intern hashes a name to pick a
// bucket, searches it, and on a miss puts a new symbol at the front. create_obarray must come
// first, since intern finds the table through obarray_symbol.
Node* obarray_symbol = NIL;
Node* unbound_marker = NIL;

int hash_name(const char* name, int m) {
  // A 16-bit signed accumulator: bytes count as signed, shifts and xors wrap at 16 bits.
  int16_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    int16_t c = static_cast<int8_t>(*p);
    // For "AB", h is 65 after the first byte, then 260 xor 66, which is 326; with 199 buckets that
    // selects 127.
    h = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(h) << 2) ^
                             static_cast<uint16_t>(c));
  }
  if (m == 0) return 0;
  int r = h % m;
  // The remainder takes the sign of h, so -200 with 199 buckets gives -1 and then bucket 1.
  return r < 0 ? -r : r;
}

Node* make_symbol(const char* name) {
  Node* sym = make_symbol_node(name);
  if (name[0] == ':') set_sym_value(sym, sym);
  return sym;
}

Node* intern(const char* name) {
  if (strcmp(name, "NIL") == 0) return NIL;
  Node* table = sym_value(obarray_symbol);
  int i = hash_name(name, OBARRAY_SIZE);
  // A table too short for i is treated as a miss, and the new symbol is then returned without
  // being entered.
  if (arrayp(table) && i < vec_size(table)) {
    for (Node* p = vec_ref(table, i); consp(p); p = cdr(p)) {
      Node* sym = car(p);
      if (symbolp(sym) && strcmp(sym_name(sym), name) == 0) return sym;
    }
  }
  Node* cell;
  protect(&cell);
  // The cons is made before the symbol, so that the symbol goes straight into a protected cell
  // with no allocation in between.
  cell = make_cons(NIL, arrayp(table) && i < vec_size(table) ? vec_ref(table, i) : NIL);
  Node* sym = make_symbol(name);
  set_car(cell, sym);
  table = sym_value(obarray_symbol);  // re-read: the value is whatever array the symbol holds
  if (arrayp(table) && i < vec_size(table)) {
    set_cdr(cell, vec_ref(table, i));
    vec_set(table, i, cell);
  }
  unprotect();
  return sym;
}

void create_obarray() {
  // The roots are registered before anything is allocated, so the symbol stays reachable while the
  // vector is made.
  add_global_root(&obarray_symbol);
  add_global_root(&unbound_marker);
  obarray_symbol = make_symbol("*OBARRAY*");
  Node* table = new_vector(OBARRAY_SIZE);
  set_sym_value(obarray_symbol, table);
  Node* bucket = make_cons(obarray_symbol, NIL);
  vec_set(table, hash_name("*OBARRAY*", OBARRAY_SIZE), bucket);
}

Node* find_property(Node* sym, Node* indicator) {
  // Steps by pairs and compares indicators by identity; a last indicator without a value ends the
  // walk.
  for (Node* p = sym_plist(sym); consp(p) && consp(cdr(p)); p = cdr(cdr(p)))
    if (car(p) == indicator) return cdr(p);
  return NIL;
}

Node* get_property(Node* sym, Node* indicator) {
  Node* cell = find_property(sym, indicator);
  return cell ? car(cell) : NIL;
}

void put_property(Node* sym, Node* value, Node* indicator) {
  if (Node* cell = find_property(sym, indicator)) {
    set_car(cell, value);
    return;
  }
  // rest is protected because the second cons could otherwise lose the first. The caller keeps
  // value and indicator reachable.
  Node* rest;
  protect(&rest);
  rest = make_cons(value, sym_plist(sym));
  rest = make_cons(indicator, rest);
  set_sym_plist(sym, rest);
  unprotect();
}

void remove_property(Node* sym, Node* indicator) {
  Node* previous = NIL;  // the value cons of the previous pair
  // Removing B from (A 1 B 2 C 3) links the cons holding 1 to (C 3). The list is changed in place,
  // and only the first match goes.
  for (Node* p = sym_plist(sym); consp(p) && consp(cdr(p)); p = cdr(cdr(p))) {
    if (car(p) == indicator) {
      if (previous)
        set_cdr(previous, cdr(cdr(p)));
      else
        set_sym_plist(sym, cdr(cdr(p)));
      return;
    }
    previous = cdr(p);
  }
}
