// TTerminalSource: the terminal as the application's event source and screen.
#include "terminal_source.h"

#include "terminal.h"

// Hands the application's event, screen and child-program calls straight to one terminal. Only
// present makes two calls: it draws the grid first and then places the cursor, so one call shows a
// whole frame.
TPoint TTerminalSource::size() const { return terminal_.size(); }

bool TTerminalSource::waitEvent(TEvent& event, int timeoutMs) {
  return terminal_.wait_event(event, timeoutMs);
}

void TTerminalSource::present(const TCellGrid& grid, TPoint cursor, bool cursorVisible,
                              bool block) {
  terminal_.draw(grid);
  terminal_.set_cursor(cursor.x, cursor.y, cursorVisible, block);
}

int TTerminalSource::runChild(const std::function<int()>& child) {
  return terminal_.run_child(child);
}

void TTerminalSource::showUserScreen() { terminal_.show_user_screen_until_key(); }
