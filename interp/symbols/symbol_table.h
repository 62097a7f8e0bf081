// The symbol table (*OBARRAY*), interning, uninterned symbols, property lists and the
// symbol built-ins.
#pragma once

#include <cstdint>

#include "memory/node.h"

constexpr int OBARRAY_SIZE = 199;

extern Node* obarray_symbol;  // the *OBARRAY* symbol, a collector root
extern Node* unbound_marker;  // the symbol *UNBOUND*; NIL until it exists

int hash_name(const char* name, int m);
Node* intern(const char* name);       // NIL for "NIL"
Node* make_symbol(const char* name);  // uninterned; a name beginning ':' is self-valued
void create_obarray();

Node* find_property(Node* sym, Node* indicator);  // the cons holding the value, or NIL
Node* get_property(Node* sym, Node* indicator);
void put_property(Node* sym, Node* value, Node* indicator);
void remove_property(Node* sym, Node* indicator);

// Gensym state; not part of workspace images.
void reset_gensym();
