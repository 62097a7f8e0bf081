// The printer in both styles, and flat sizes.
#pragma once

#include "memory/node.h"

void print_value(Node* stream, Node* v, bool escapes);
void print_newline(Node* stream);
void print_text(Node* stream, const char* text);
// The number of characters v prints as, with or without escapes.
int64_t flat_length(Node* v, bool escapes = true);
