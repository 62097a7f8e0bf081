// Where an application's events come from and where its screen goes: the terminal, or a script
// of events for tests that run the view tree headless against a cell grid.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "cell_grid.h"
#include "event.h"
#include "point.h"

class TEventSource {
 public:
  virtual ~TEventSource() = default;
  virtual TPoint size() const = 0;
  // Waits up to `timeoutMs` (-1: without limit) for an event; false on timeout.
  virtual bool waitEvent(TEvent& event, int timeoutMs) = 0;
  // Shows the grid and the cursor.
  virtual void present(const TCellGrid& grid, TPoint cursor, bool cursorVisible,
                       bool blockCursor) = 0;
  // True when no event will ever come again (the end of a test script).
  virtual bool exhausted() const { return false; }
  // Runs a child program on the user's screen (see TTerminal::run_child).
  virtual int runChild(const std::function<int()>& child) { return child(); }
  // Shows the user's screen until a key is pressed.
  virtual void showUserScreen() {}
  // Milliseconds of a steady clock.
  virtual uint64_t nowMs() const;
};

// A script of events and checks for tests. Each step is an event, or an action run when the
// application would wait for the next event (the screen has just been drawn, so the action can
// look at it). Once the script is used up, the source reports itself exhausted: every modal
// loop then ends with cmCancel, so a test that forgets its final key cannot hang.
class THeadlessSource : public TEventSource {
 public:
  explicit THeadlessSource(TPoint size = {80, 25}) : size_(size) {}
  TPoint size() const override { return size_; }
  void setSize(TPoint s) { size_ = s; }
  bool waitEvent(TEvent& event, int timeoutMs) override;
  void present(const TCellGrid& grid, TPoint cursor, bool cursorVisible, bool block) override;
  bool exhausted() const override { return steps_.empty(); }
  uint64_t nowMs() const override { return now_; }

  void push(const TEvent& event);
  void key(uint16_t keyCode, char32_t charCode = 0, uint8_t shift = 0);
  void text(std::u32string_view chars);  // one key event per character
  void command(uint16_t command);
  void mouse(uint16_t what, TPoint where, uint8_t buttons = 1, bool doubleClick = false);
  void click(TPoint where, bool doubleClick = false);  // down and up
  void idle(int times = 1);  // that many timeouts (idle calls) at this point
  void then(std::function<void()> action);
  void advanceClock(uint64_t ms) { now_ += ms; }

  // The last screen presented.
  const TCellGrid& screen() const { return screen_; }
  TPoint cursor() const { return cursor_; }
  bool cursorVisible() const { return cursorVisible_; }
  int presents() const { return presents_; }

 private:
  struct Step {
    bool isEvent = true;
    TEvent event;
    std::function<void()> action;
    int idles = 0;
  };
  TPoint size_;
  std::deque<Step> steps_;
  TCellGrid screen_;
  TPoint cursor_;
  bool cursorVisible_ = false;
  int presents_ = 0;
  uint64_t now_ = 0;
};
