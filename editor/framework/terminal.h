// The terminal: full-screen output of a cell grid, input events, and giving the terminal back.
//
// The only part of the framework that talks to the terminal (through ncursesw and terminfo).
// Every change of a terminal mode (raw input, alternate screen, keypad mode, mouse reports,
// bracketed paste, cursor visibility) pushes its undo on a stack; stop(), a normal exit, a fatal
// signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) and an
// exception that ends the program all unwind it, so the terminal is given back as it was.
// SIGTSTP gives the terminal back before the process stops; SIGCONT takes it again and the next
// draw repaints everything. SIGWINCH only sets a flag; wait_event turns it into an evResize.
//
// The user's screen: on a terminal with an alternate screen we draw there, and the normal screen
// keeps what the shell showed, then what a child wrote. A terminal without one (the Linux
// console) has only the screen we draw on: there a child runs on a pseudo-terminal of ours that
// passes its output on and keeps a model of the screen it leaves (at first the console's own
// screen where its screen memory may be read, otherwise blank), which is shown again when the
// terminal is given back and by show_user_screen_until_key. A way out that skips stop() clears
// the screen.
//
// Only one TTerminal may be started at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "event.h"
#include "point.h"

class TCellGrid;

class TTerminal {
 public:
  TTerminal();
  ~TTerminal();  // stops
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;

  // Takes the terminal. Fails, with a one-line reason in `error`, when standard input or output
  // is not a terminal, the terminal type is unknown, or the locale does not use UTF-8. Sets the
  // character-type locale from the environment (and nothing else of the locale).
  bool start(std::string& error);
  // Gives the terminal back (idempotent).
  void stop();
  bool started() const;

  // The terminal's size in cells.
  TPoint size() const;

  // Copies the grid to the screen, writing only the cells that differ from what is shown. A grid
  // smaller than the terminal leaves the rest blank; a larger one is clipped.
  void draw(const TCellGrid& grid);
  // Makes the next draw repaint every cell.
  void invalidate();

  // Cursor position and look: hidden, or shown as an underline or a block.
  void set_cursor(int x, int y, bool visible, bool block_shape);

  // Waits up to `timeout_ms` (-1: without limit) for an event: a key, mouse action, paste or
  // resize. Sleeps in poll() meanwhile. Returns false on timeout.
  bool wait_event(TEvent& event, int timeout_ms);

  // Gives the terminal back, runs `child` (which may start programs in the foreground on the
  // user's normal screen), then takes the terminal again. Returns what `child` returns (on a
  // terminal without an alternate screen `child` runs in a process of its own, and its result
  // comes back as an exit status: 0..255). While it runs, Ctrl+C and Ctrl+\ reach only the
  // child. The next wait_event gives an evResize, and
  // the next draw repaints every cell.
  int run_child(const std::function<int()>& child);

  // Shows the user's normal screen (what was there before the program started, or what the last
  // child left) until a key is pressed; the key is consumed. The next wait_event gives an
  // evResize, and the next draw repaints every cell.
  void show_user_screen_until_key();

  // True on a terminal where the user's screen and ours are separate (an alternate screen).
  bool has_alternate_screen() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
