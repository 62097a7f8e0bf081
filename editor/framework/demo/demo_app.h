// The framework's demo application: the menus, status line and dialogs of the editor, numbered
// windows over a shaded desktop, a clock kept by the idle work, message boxes, the file and
// change-directory dialogs, the user's shell and screen.
#pragma once

#include <string>
#include <vector>

#include "program.h"

class TClockView;

class TDemoApp : public TApplication {
 public:
  TDemoApp(TEventSource& source, std::vector<std::string> files);
  ~TDemoApp() override { shutDown(); }  // the windows give their numbers back to numbers_
  TMenuBar* initMenuBar(const TRect& r) override;
  TStatusLine* initStatusLine(const TRect& r) override;
  void handleEvent(TEvent& event) override;
  void getEvent(TEvent& event) override;
  void idle() override;
  // Called once the views exist: opens the files of the command line, or the about box.
  void start();

  void openWindow(const std::string& fileName);
  void aboutBox();
  void openFile();
  void findDialog();
  void listDialog();

 private:
  std::vector<std::string> files_;
  std::vector<bool> numbers_ = std::vector<bool>(256, false);
  TClockView* clock_ = nullptr;
};
