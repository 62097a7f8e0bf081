// The event source of a real application: the terminal.
#pragma once

#include "event_source.h"

// Lets the application use a terminal through the general event source interface, each override
// being backed by the same terminal object.
class TTerminal;

class TTerminalSource : public TEventSource {
 public:
  explicit TTerminalSource(TTerminal& terminal) : terminal_(terminal) {}
  TPoint size() const override;
  bool waitEvent(TEvent& event, int timeoutMs) override;
  void present(const TCellGrid& grid, TPoint cursor, bool cursorVisible, bool block) override;
  int runChild(const std::function<int()>& child) override;
  void showUserScreen() override;

 private:
  // Held by reference and not owned, so the terminal must outlive this object.
  TTerminal& terminal_;
};
