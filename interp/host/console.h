// The console: line input from a terminal or a pipe, buffered output to the standard handles,
// the break-key poll and the transcript copy.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

extern FILE* transcript_file;

// Column of the cursor as the interpreter counts it: 0 after a line feed, one more for every
// other character written, moved by the line editor's echo.
extern int screen_column;

void host_start(const char* banner);  // writes the banner line, sets up the terminal
void host_finish();                   // flushes output and restores the terminal
[[noreturn]] void host_exit(int status);

int console_get_char();                     // 0..255, or -1 for end of input
void console_put_char(FILE* which, int c);  // which is stdout or stderr
void console_flush_input();
void console_break_line();
void console_flush_output();
int console_get_key();  // the next key code 0..255, as GET-KEY returns it

// Echo of the line editor: straight to the terminal, not polled, not copied to the transcript.
void screen_write(const char* text, size_t length);
// What has been written since the last line feed (the prompt, for a redrawn line): at most the
// first 256 bytes of it.
const char* console_row_text(int* length);

// The break keys: Ctrl-B opens a break loop, Ctrl-C goes back to the top level, Ctrl-T shows
// the memory status. Other keys stay queued for the line editor.
void host_interrupt_check();
// The same for a loop of the library that holds nodes it has not protected: Ctrl-C acts at
// once (nothing of the loop is needed after it); Ctrl-B and Ctrl-T, which run Lisp code or
// write to a stream that may allocate, wait for the next evaluation. Costs a flag test until a
// key comes.
extern volatile sig_atomic_t keys_signalled;
void host_stop_check();
inline void host_poll_stop() {
  if (keys_signalled) host_stop_check();
}

// Around a child program on the terminal: the user's own modes while it runs, then the
// interpreter's again. Both do nothing when the input is not a terminal.
void console_suspend();
void console_resume();
