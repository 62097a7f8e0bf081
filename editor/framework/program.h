// The application: the root group holding the menu bar, desktop and status line; the event
// loop with idle processing; modal execution; redrawing the screen grid and handing it to the
// event source.
//
// Events are fetched in one place (getEvent): a resize is laid out at once, keys pass the
// status line first (so its key bindings work in every modal state), and before each wait the
// idle work runs and the whole view tree is drawn into the grid; the terminal then writes only
// the cells that changed.
#pragma once

#include <string>
#include <vector>

#include "event_source.h"
#include "group.h"
#include "key_prefix.h"
#include "palette.h"

class TDesktop;
class TMenuBar;
class TStatusLine;

class TProgram : public TGroup {
 public:
  explicit TProgram(TEventSource& source);
  ~TProgram() override;
  // Deletes every view. A derived application whose views refer to its own members calls it
  // from its destructor; the program's destructor calls it too.
  void shutDown();

  static TProgram* application;
  TDesktop* desktop = nullptr;
  TStatusLine* statusLine = nullptr;
  TMenuBar* menuBar = nullptr;

  // Makes the desktop, status line and menu bar through the virtual makers below. A derived
  // application that needs its views in its own constructor calls it there (where its own
  // makers are the ones called); otherwise run() calls it.
  void initViews();
  virtual TStatusLine* initStatusLine(const TRect& r);
  virtual TMenuBar* initMenuBar(const TRect& r);
  virtual TDesktop* initDesktop(const TRect& r);

  void run();
  void getEvent(TEvent& event) override;
  void putEvent(const TEvent& event) override;
  void handleEvent(TEvent& event) override;
  void eventError(TEvent& event) override;
  virtual void idle();
  virtual const TPalette& getPalette() const { return colorPalette(); }
  uint16_t executeDialog(TView* dialog);  // executes modally in the desktop, then deletes it
  TView* validView(TView* p);             // nullptr (and deletes p) when p is not valid
  // Tells the user that memory ran out (an allocation failed while an event was handled).
  virtual void outOfMemory();
  // Milliseconds the loop waits for an event before it runs idle again.
  int idleTimeoutMs = 1000;

  // The help context of the focused view of the innermost modal view.
  uint16_t currentHelpCtx();
  TView* modalView() const { return modal_.empty() ? nullptr : modal_.back(); }
  void pushModal(TView* p) { modal_.push_back(p); }
  void popModal(TView* p);

  // Screen.
  void requestRedraw() { redrawRequested_ = true; }
  void redraw();  // draws the whole tree into the screen grid and presents it
  TCellGrid& screen() { return screen_; }
  void presentNow();  // presents the grid as it is (for writes outside the view tree)
  void setScreenSize(TPoint size);
  TEventSource& source() { return source_; }
  bool exhausted() const { return source_.exhausted(); }

 private:
  TEventSource& source_;
  TCellGrid screen_;
  TKeyPrefix keyPrefix_;
  std::vector<TView*> modal_;
  TEvent pending_;
  bool viewsMade_ = false;
  bool redrawRequested_ = true;
};

// The program with the standard handling of tile, cascade and the shell.
class TApplication : public TProgram {
 public:
  explicit TApplication(TEventSource& source) : TProgram(source) {}
  void handleEvent(TEvent& event) override;
  virtual TRect getTileRect();
  void tile();
  void cascade();
  // Suspends the screen and runs the user's shell ($SHELL, else /bin/sh) after printing
  // `shellMessage`.
  virtual void dosShell();
  std::string shellMessage = "Для возврата наберите EXIT .";
};
