// The table-driven reader.
#pragma once

#include "memory/node.h"

constexpr int SCRATCH_SIZE = 100;
extern char scratch_buffer[SCRATCH_SIZE + 1];

bool read_expression(Node* stream, Node** cell);  // false at end of file
Node* read_table_entry(int c);
bool parse_number(const char* text, Node** cell);
void init_read_table();
