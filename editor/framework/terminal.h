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
  // is not a terminal, the terminal type is unknown, or the locale does not use UTF-8.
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
  // user's normal screen), then takes the terminal again and repaints on the next draw.
  // Returns what `child` returns.
  int run_child(const std::function<int()>& child);

  // Shows the user's normal screen (what was there before the program started, or what the last
  // child left) until a key is pressed; the key is consumed. Repaints on the next draw.
  void show_user_screen_until_key();

  // True on a terminal where the user's screen and ours are separate (an alternate screen).
  bool has_alternate_screen() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
