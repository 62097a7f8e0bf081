// The console: line input from a terminal or a pipe, buffered output to the standard handles,
// and the transcript copy.
#pragma once

#include <cstdio>

extern FILE* transcript_file;

void host_start(const char* banner);  // writes the banner line, sets up the terminal
void host_finish();                   // flushes output and restores the terminal
[[noreturn]] void host_exit(int status);

int console_get_char();                     // 0..255, or -1 for end of input
void console_put_char(FILE* which, int c);  // which is stdout or stderr
void console_flush_input();
void console_break_line();
void console_flush_output();
void host_interrupt_check();

// Around a child program on the terminal: the user's own modes while it runs, then the
// interpreter's again. Both do nothing when the input is not a terminal.
void console_suspend();
void console_resume();
