// TLispApp: lispedit's application. Start-up (the clipboard, the command line or the about
// box), the menus and status line, numbered and placed editor windows, the clock, command
// enabling at idle, the progress message, help, running norvo and the user's screen.
#pragma once

#include <bitset>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "program.h"

class TClockView;
class TLispEditWindow;
class TWindow;

struct TLispSettings {
  std::vector<std::string> files;  // the command-line arguments to open
  std::string programDir;          // where lispedit lies: norvo and the help file beside it
  std::string dataDir;             // the installed data directory of the help file
  std::function<std::tm()> clock;  // the time the clock shows (empty: the local time)
};

class TLispApp : public TApplication {
 public:
  TLispApp(TEventSource& source, TLispSettings settings);
  ~TLispApp() override;

  TMenuBar* initMenuBar(const TRect& r) override;
  TStatusLine* initStatusLine(const TRect& r) override;
  void getEvent(TEvent& event) override;
  void handleEvent(TEvent& event) override;
  void idle() override;

  // The start after the views exist: the commands disabled at first, the clock, the editor's
  // dialogs, the clipboard window, then the command line (or the about box).
  void start();

  // Makes, numbers, places and inserts an editor window; nullptr when it cannot be made (a
  // file that cannot be read: the editor has said so).
  TLispEditWindow* openEditorWindow(const std::string& fileName, bool noNumber, bool visible);
  void openFileDialog(const std::string& mask);
  void newFile();
  void changeDirectory();
  void showClipboard();
  void closeAllWindows();
  void saveAll();
  void showAboutBox();
  void showProgressMessage(uint16_t code, const std::string& name);
  void runInterpreter();
  // Opens the help window at `context`; false when the help file cannot be opened (the
  // message has been shown).
  bool showHelpAt(uint16_t context);
  void helpOnWord(const std::string& word);

  // The desktop's current window when it is a visible window, else nullptr.
  TWindow* currentWindow() const;

  std::bitset<256> windowNumbers;
  TClockView* clock = nullptr;
  TLispEditWindow* clipboardWindow = nullptr;
  bool helpInUse = false;
  // Start failures of the interpreter, for tests: the last errno (0 after a start).
  int lastRunError = 0;
  // Whether the interpreter was started at least once (its screen is then the user's).
  bool interpreterRan = false;

 private:
  bool helpCommand(uint16_t context);
  TLispSettings settings_;
};
