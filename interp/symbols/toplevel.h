// Start-up, the read-eval-print loop and the two ends of the program.
#pragma once

#include <csetjmp>

[[noreturn]] void fatal_error(const char* message);  // "error: %s" on standard output, exit 0
[[noreturn]] void normal_exit();
int norvo_main(int argc, char** argv);
// Memory, the evaluator's registers and the stack guard; no workspace yet.
void init_interpreter();

struct Node;
// Evaluates an expression read at a prompt, shifting the history variables around it.
Node* eval_recorded(Node* expr);
// Reads the expression typed at a prompt into *expr; false at end of input. The reader may
// use the prompt's part of the node reserve.
bool read_at_prompt(Node* stream, Node** expr);

// Where a successful workspace restore goes.
extern jmp_buf top_level_restart;
extern bool restart_is_fatal;
