// TLispApp: the application object of lispedit.
#include "app/lisp_app.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/clock_view.h"
#include "app/command_line.h"
#include "app/help_lookup.h"
#include "app/interpreter_run.h"
#include "app/lisp_commands.h"
#include "app/lisp_edit_window.h"
#include "app/lisp_menus.h"
#include "app/progress_message.h"
#include "button.h"
#include "chdir_dialog.h"
#include "desktop.h"
#include "dialog.h"
#include "editor_dialogs.h"
#include "file_dialog.h"
#include "help_viewer.h"
#include "keys.h"
#include "menu_view.h"
#include "message_box.h"
#include "static_text.h"

namespace {

// Titles are asked for whole: a full path of any length.
constexpr int kWholeTitle = std::numeric_limits<int>::max();

// Runs the editor session: start() builds the views and opens the first windows, then getEvent()
// turns menu keys into commands and writes progress messages before handleEvent() carries the
// commands out, while idle() refreshes the clock and the enabled commands. Editor windows share
// one bitset of numbers, taken in openEditorWindow() and given back through a callback as each
// numbered window is destroyed. start() must run before the event loop, because it creates the
// desktop's first windows and the hidden clipboard window. Help lookups start from the current
// directory, read anew each time since the user can change it.
std::string currentDirectory() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return ec ? std::string() : dir;
}

}  // namespace

TLispApp::TLispApp(TEventSource& source, TLispSettings settings)
    : TApplication(source), settings_(std::move(settings)) {
  // The callback is static and captures this object, so it serves every editor window and must be
  // cleared before the application is gone.
  TLispEditWindow::helpOnWord = [this](const std::string& word) { helpOnWord(word); };
}

TLispApp::~TLispApp() {
  // The windows give their numbers back to windowNumbers as they go.
  shutDown();
  // The clipboard editor went with its window above, so the static pointer to it is dropped.
  TEditor::setClipboard(nullptr);
  TLispEditWindow::helpOnWord = nullptr;
}

TMenuBar* TLispApp::initMenuBar(const TRect& r) {
  TRect b = r;
  // The bar takes the top row of the given area, whatever its height.
  b.b.y = b.a.y + 1;
  return new TMenuBar(b, lispMenu());
}

TStatusLine* TLispApp::initStatusLine(const TRect& r) {
  TRect b = r;
  // The bottom row: in an area 25 rows high starting at 0, a.y becomes 24 and b.y stays 25.
  b.a.y = b.b.y - 1;
  return new TLispStatusLine(b);
}

void TLispApp::start() {
  initViews();
  disableCommands({cmCut, cmCopy, cmPaste, cmUndo, cmClear, cmTile, cmCascade, cmSave, cmSaveAs,
                   cmCloseAll, cmFind, cmReplace, cmSearchAgain, cmCheckBrackets});
  TRect r = getExtent();
  // The clock takes the last 8 columns of the top row, over the menu bar: columns 72 to 79 on a
  // screen 80 wide.
  r.a.x = r.b.x - 8;
  r.b.y = r.a.y + 1;
  clock = new TClockView(r, settings_.clock);
  insert(clock);
  TEditor::editorDialog = stdEditorDialog;
  // Made without a number and hidden, so it uses up no window number and does not enable
  // cmCloseAll.
  clipboardWindow = openEditorWindow("", true, false);
  if (clipboardWindow) TEditor::setClipboard(clipboardWindow->editor);
  windowNumbers.reset();
  // Read once, so that all arguments are resolved against the same directory.
  std::string cwd = currentDirectory();
  for (const std::string& arg : settings_.files) {
    TOpenRequest req = openRequest(arg, cwd);
    // An argument may ask for a file dialog instead of a window; req.name is then the dialog's
    // mask.
    if (req.dialog) {
      openFileDialog(req.name);
    } else {
      openEditorWindow(req.name, false, true);
    }
  }
  if (settings_.files.empty()) showAboutBox();
}

TWindow* TLispApp::currentWindow() const {
  if (!desktop) return nullptr;
  // The cast gives nullptr both for no current view and for one that is not a window.
  auto* w = dynamic_cast<TWindow*>(desktop->current);
  return w && w->getState(sfVisible) ? w : nullptr;
}

TLispEditWindow* TLispApp::openEditorWindow(const std::string& fileName, bool noNumber,
                                            bool visible) {
  // Each new window sits one step inside the current one.
  TRect r = desktop->getExtent();
  if (TWindow* cur = currentWindow()) {
    r = cur->getBounds();
    // Only the top left corner moves, so the bottom right edges stay aligned: (0,0)-(80,23) gives
    // (1,1)-(80,23). At a width of 16 or a height of 6 and below that side stops shrinking.
    if (r.width() > 16) r.a.x++;
    if (r.height() > 6) r.a.y++;
  }
  int number = 0;
  if (!noNumber) {
    // The lowest free number from 1 to 253 wins: with 1 and 3 taken the window gets 2. When all
    // are taken, further windows share 254, which the search never tests.
    number = 254;
    for (int n = 1; n <= 253; ++n) {
      if (!windowNumbers.test(static_cast<size_t>(n))) {
        number = n;
        break;
      }
    }
  }
  // validView() answers nullptr for a window that could not be set up, and no number has been
  // marked as taken by then.
  auto* w = static_cast<TLispEditWindow*>(validView(new TLispEditWindow(r, fileName, number)));
  if (!w) return nullptr;
  if (number != 0) {
    windowNumbers.set(static_cast<size_t>(number));
    // Set only after the number is marked, so a rejected window gives nothing back. The range
    // check keeps the index inside the 256 bits and leaves 0, the mark of an unnumbered window,
    // alone.
    w->releaseNumber = [this](int n) {
      if (n > 0 && n < 256) windowNumbers.reset(static_cast<size_t>(n));
    };
  }
  if (!visible) {
    w->hide();
  } else {
    enableCommand(cmCloseAll);
  }
  desktop->insert(w);
  return w;
}

void TLispApp::openFileDialog(const std::string& mask) {
  auto* d = new TFileDialog(mask, "Открыть файл", "~И~мя", fdOpenButton, 100);
  if (!validView(d)) return;
  uint16_t c = desktop->execView(d);
  // The name must be read before the dialog is destroyed.
  std::string name = d->getFileName();
  destroy(d);
  // Carries out the pending destruction now, so that the dialog is gone before the progress row is
  // written and the file is loaded.
  flushDestroyed();
  if (c == cmCancel) return;
  showProgressMessage(pmLoadingFile, name);
  openEditorWindow(name, false, true);
}

void TLispApp::newFile() { openEditorWindow("", false, true); }

void TLispApp::changeDirectory() { executeDialog(new TChDirDialog(cdHelpButton, 101)); }

void TLispApp::showClipboard() {
  if (!clipboardWindow) return;
  // Selected first and then shown, as the window starts out hidden.
  clipboardWindow->select();
  clipboardWindow->show();
}

// Closes one window per pass, the current one or else a visible one from the list, until none is
// visible or one refuses to close.
void TLispApp::closeAllWindows() {
  for (;;) {
    TWindow* w = currentWindow();
    if (!w) {
      // The current view may be a hidden window; another may still be visible.
      for (TView* v : desktop->windows())
        if (v->getState(sfVisible)) w = dynamic_cast<TWindow*>(v);
    }
    if (!w) break;
    w->close();
    // The window must really be gone from the desktop before the list below is read.
    flushDestroyed();
    // A window whose user answered Cancel stays, and so does everything behind it.
    auto ws = desktop->windows();
    // The list is searched by address first, so the state of a destroyed window is never read. A
    // window still listed but hidden counts as closed, and the loop goes on.
    if (std::find(ws.begin(), ws.end(), w) != ws.end() && w->getState(sfVisible)) break;
  }
  // After a Cancel a window is still open; idle() then enables the command again.
  disableCommand(cmCloseAll);
}

void TLispApp::saveAll() {
  for (TView* v : desktop->windows()) {
    auto* w = dynamic_cast<TLispEditWindow*>(v);
    // The clipboard is left out because it is no document, and unmodified editors are not written.
    if (w && w != clipboardWindow && w->editor->modified()) w->editor->save();
  }
}

void TLispApp::showAboutBox() {
  auto* d = new TDialog(TRect(0, 0, 35, 13), "О редакторе");
  // The dialog is centred, so only the size 35 by 13 of its rectangle matters. In the text, \x03
  // at the start of a line centres that line.
  d->options |= ofCentered;
  d->insert(new TStaticText(TRect(6, 2, 28, 9),
                            "\x03Текстовый\n\n\x03Редактор Лиспа\n\n\x03Версия 1.1, 1996 г.\n\n"
                            "\x03автор: команда norvo"));
  d->insert(new TButton(TRect(12, 10, 22, 12), "O~K~", cmOK, bfDefault));
  executeDialog(d);
}

void TLispApp::showProgressMessage(uint16_t code, const std::string& name) {
  std::string title;
  if (code == cmSave) {
    // Only the save message shows the window's title, so it is fetched for that code alone.
    if (TWindow* w = currentWindow()) title = w->getTitle(kWholeTitle);
  }
  std::string text = progressText(code, name, title);
  // Commands without a message leave the screen untouched.
  if (text.empty()) return;
  writeProgressRow(screen(), text);
  // Shown at once, since the command that follows may keep the event loop from drawing until it is
  // done.
  presentNow();
}

void TLispApp::runInterpreter() {
  std::string arg;
  if (auto* w = dynamic_cast<TEditWindow*>(currentWindow())) {
    w->editor->save();  // whatever the outcome, the interpreter runs
    arg = interpreterArgument(w->getTitle(kWholeTitle));
  }
  // getenv() gives a null pointer when PATH is unset; an empty list is searched then.
  const char* path = std::getenv("PATH");
  int error = 0;
  std::string program = findInterpreter(settings_.programDir, path ? path : "", error);
  if (!program.empty()) {
    std::vector<std::string> args;
    if (!arg.empty()) args.push_back(arg);
    int rows = size.y;
    // The start goes through the event source, which owns the terminal's input and output. With no
    // program found this is skipped, and `error` keeps the reason from the search.
    error = source().runChild([&] { return runProgram(program, args, rows); });
    // Stays true once set: a later failed start does not undo an earlier good one.
    interpreterRan = interpreterRan || error == 0;
  }
  lastRunError = error;
  // Drawn again before the message box, as the child may have written over the screen.
  redraw();
  std::string text = startFailureMessage(error);
  if (!text.empty()) messageBox(text, mfError | mfOKButton);
}

bool TLispApp::showHelpAt(uint16_t context) {
  std::string path = findHelpFile(currentDirectory(), settings_.programDir, settings_.dataDir);
  // With no help file found the bare name is tried, so the failure takes the same path as a file
  // that cannot be opened.
  THelpFile file(path.empty() ? std::string(kHelpFileName) : path);
  if (!file.ok()) {
    messageBox("Нельзя открыть файл контекстной помощи %s", mfError | mfOKButton,
               std::string(kHelpFileName));
    return false;
  }
  // In the application's own group, so that it lies over a menu that is open.
  auto* w = static_cast<THelpWindow*>(validView(new THelpWindow(file, context)));
  if (w) {
    execView(w);
    // The window is destroyed and flushed while `file`, which it was built on, is still alive.
    destroy(w);
    flushDestroyed();
  }
  return true;
}

bool TLispApp::helpCommand(uint16_t context) {
  // Held for the whole modal run of the help window: getEvent() is still called from there, and
  // the flag keeps it from opening a second help window or writing progress rows.
  helpInUse = true;
  bool shown = showHelpAt(context);
  helpInUse = false;
  return shown;
}

void TLispApp::helpOnWord(const std::string& word) {
  if (helpInUse) return;
  std::string path = findHelpFile(currentDirectory(), settings_.programDir, settings_.dataDir);
  uint16_t context = 0;
  if (!path.empty()) {
    THelpFile file(path);
    if (file.ok()) {
      // Tries the word, then the topic "index", then falls back to context 0. An empty word goes
      // straight to "index".
      auto found = word.empty() ? std::nullopt : file.find_name(word);
      if (!found) found = file.find_name("index");
      if (found) context = *found;
    }
  }
  showProgressMessage(cmHelp, "");
  // Also called when no file was found, as showHelpAt() then reports the error.
  helpCommand(context);
}

void TLispApp::getEvent(TEvent& event) {
  TApplication::getEvent(event);
  // The menu's keys (F8, Ctrl+F9...) become their commands here rather than in the menu bar,
  // so that the progress message below sees them too.
  if (event.what == evKeyDown && modalView() == this && menuBar) {
    const TMenuItem* item = menuBar->hotKey(event.keyDown.keyCode);
    if (item && item->enabled()) {
      event.what = evCommand;
      event.message.command = item->command;
      event.message.infoPtr = nullptr;
    }
  }
  if (event.what == evKeyDown && event.keyDown.keyCode == kbAltF5) {
    // The key that ends the view is consumed there; Alt+F5 itself goes on, bound to nothing.
    source().showUserScreen();
    redraw();
  }
  if (event.what == evCommand && !helpInUse) {
    // Runs before the event is handed out, so the message is on the screen while the command
    // works.
    showProgressMessage(event.message.command, "");
    // The command is consumed only when help could be opened.
    if (event.message.command == cmHelp && helpCommand(currentHelpCtx())) clearEvent(event);
  }
}

void TLispApp::handleEvent(TEvent& event) {
  TApplication::handleEvent(event);
  // The base class goes first, and an event it has cleared is no longer a command here.
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmAbout:
      showAboutBox();
      break;
    case cmOpen:
      openFileDialog("*.LSP");
      break;
    case cmNew:
      newFile();
      break;
    case cmShowClipboard:
      showClipboard();
      break;
    case cmChangeDir:
      changeDirectory();
      break;
    case cmCloseAll:
      closeAllWindows();
      break;
    case cmSaveAll:
      saveAll();
      break;
    case cmRunInterpreter:
      runInterpreter();
      break;
    default:
      // Unknown commands return without being cleared, so they stay unhandled for the caller.
      return;
  }
  clearEvent(event);
}

void TLispApp::idle() {
  TApplication::idle();
  if (clock) clock->update();
  // Wake at the next change of the second, and not before: no busy loop.
  idleTimeoutMs = TClockView::msToNextSecond();
  // Tile and cascade depend on there being tileable windows, the three commands below on a visible
  // current window. The hidden clipboard alone enables none of the latter.
  if (!desktop->tileable().empty()) {
    enableCommands({cmTile, cmCascade});
  } else {
    disableCommands({cmTile, cmCascade});
  }
  if (currentWindow()) {
    enableCommands({cmSaveAll, cmCloseAll, cmCheckBrackets});
  } else {
    disableCommands({cmSaveAll, cmCloseAll, cmCheckBrackets});
  }
}
