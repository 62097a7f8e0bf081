// The terminal behind standard input: its modes, the signals that must give it back, and the
// queue of decoded keys that the line editor, the break-key poll and GET-KEY share.
//
// Invariants: while norvo runs on a terminal it is in raw mode, except while a child program
// has it (terminal_release) or the process is stopped; on every way out the user's own modes,
// read at start (and again after each stop), are put back. Keys leave the terminal only through
// the queue, in the order they were typed.
#pragma once

#include <csignal>

// Set by the signal that input has arrived, and when keys are queued that the break-key poll
// has not yet looked at: the poll then reads the terminal and scans the queue.
extern volatile sig_atomic_t keys_signalled;

bool terminal_start();    // raw mode and the signal handlers; false when stdin is no terminal
void terminal_restore();  // the user's modes back; safe to call more than once

// Around a child program: the user's modes while it runs (a stop and a continue meanwhile
// leave them so), raw mode again afterwards.
void terminal_release();
void terminal_reclaim();

int terminal_width();  // columns, 80 when the terminal does not say

int terminal_eof_key();  // the user's end-of-file key (Ctrl-D unless changed), or KEY_END

// Waiting for a key; output is written first when none is queued. KEY_END: the terminal is
// gone. KEY_RESIZED, KEY_CONTINUED: the window changed size, or the process was continued
// after a stop, and the caller asked to hear of it.
constexpr int KEY_END = -1;
constexpr int KEY_RESIZED = -2;
constexpr int KEY_CONTINUED = -3;
int key_wait(bool report_redraw);
void key_forget_redraws();  // a new line begins: earlier size changes and stops are moot

// Reads what has arrived without waiting and queues its keys.
void key_read_available();
// Removes and returns the first break key (Ctrl-B 2, Ctrl-C 3, Ctrl-T 20) in the queue, or 0.
// With stop_only only a Ctrl-C is taken: Ctrl-B and Ctrl-T are left in place (and
// *others_left set), unless a Ctrl-C after them is taken, which drops them.
int key_take_break(bool stop_only, bool* others_left);
bool key_queue_empty();
void key_drop_break_keys();  // removes the queued Ctrl-B and Ctrl-T keys
