// TDemoApp: menus, status line, windows and dialogs of the demo.
#include "demo_app.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "button.h"
#include "chdir_dialog.h"
#include "cluster.h"
#include "demo_editor.h"
#include "desktop.h"
#include "dialog.h"
#include "file_dialog.h"
#include "history.h"
#include "input_line.h"
#include "keys.h"
#include "label.h"
#include "list_viewer.h"
#include "menu_view.h"
#include "message_box.h"
#include "palette.h"
#include "scroll_bar.h"
#include "scroller.h"
#include "static_text.h"
#include "status_line.h"
#include "text.h"
#include "window.h"

namespace {

// Puts the framework to work in a small application with menus, a status line, a clock, text
// windows and dialogs. Commands from menus, keys and buttons end up in TDemoApp::handleEvent,
// which opens windows or runs dialogs, while idle keeps the clock and the window commands current.
// The application and its text windows share numbers_: openWindow marks a number as taken, and the
// window's destructor gives it back.
constexpr uint16_t cmAbout = 101;
constexpr uint16_t cmErrorBox = 110;
constexpr uint16_t cmQuestionBox = 111;
constexpr uint16_t cmFindDialog = 112;
constexpr uint16_t cmListDialog = 113;
}  // namespace

// The time of day in the last 8 columns of the menu line, updated by the idle work.
class TClockView : public TView {
 public:
  explicit TClockView(const TRect& r) : TView(r) {}
  void draw() override {
    TDrawBuffer b(size.x);
    b.moveChar(0, U' ', getColor(cpMenuNormal), size.x);
    b.moveStr(0, text_, getColor(cpMenuNormal));
    writeLine(0, 0, size.x, 1, b);
  }
  // Idle work may call this many times a second, so it redraws only when the second has changed.
  // lastSecond_ starts at -1, which no time matches, so the first call draws.
  void update() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    if (tm.tm_sec == lastSecond_) return;
    lastSecond_ = tm.tm_sec;
    // The text takes eight characters plus the terminator, matching the eight columns the view is
    // given in start.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    text_ = buf;
    drawView();
  }

 private:
  int lastSecond_ = -1;
  std::string text_;
};

namespace {

// Lines of text in a window, scrolled by its scroll bars (which also take the cursor keys).
class TTextView : public TScroller {
 public:
  // The scroll limits come from the widest line, measured in screen columns rather than bytes, and
  // the number of lines. The lines do not change afterwards, so the limits are set just once.
  TTextView(const TRect& r, TScrollBar* h, TScrollBar* v, std::vector<std::string> lines)
      : TScroller(r, h, v), lines_(std::move(lines)) {
    int widest = 0;
    for (const std::string& l : lines_) widest = std::max(widest, textWidth(l));
    setLimit(widest, static_cast<int>(lines_.size()));
  }
  void draw() override {
    uint8_t c = getColor(cwScrollerNormal);
    for (int y = 0; y < size.y; ++y) {
      TDrawBuffer b(size.x);
      b.moveChar(0, U' ', c, size.x);
      // Rows below the last line fail the bounds test and stay blank.
      size_t i = static_cast<size_t>(y + delta.y);
      // A negative start scrolls sideways: with delta.x = 5 the text begins at column -5, so its
      // sixth column appears at the left edge.
      if (i < lines_.size()) b.moveStr(-delta.x, lines_[i], c);
      writeLine(0, y, size.x, 1, b);
    }
  }

 private:
  std::vector<std::string> lines_;
};

class TDemoWindow : public TWindow {
 public:
  // The text view covers the inside of the frame. The scroll bars are created before it because
  // its constructor takes pointers to them.
  TDemoWindow(const TRect& r, const std::string& aTitle, int aNumber, std::vector<std::string> text,
              std::vector<bool>& numbers)
      : TWindow(r, aTitle, aNumber), numbers_(numbers) {
    options |= ofTileable;
    TScrollBar* v = standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect inner = getExtent();
    inner.grow(-1, -1);
    insert(new TTextView(inner, h, v, std::move(text)));
  }
  // Frees the number for the next openWindow. The range test keeps an unnumbered window from
  // touching the vector.
  ~TDemoWindow() override {
    if (number > 0 && number < 256) numbers_[static_cast<size_t>(number)] = false;
  }

 private:
  // A reference to the application's own vector, which must therefore outlive every one of these
  // windows.
  std::vector<bool>& numbers_;
};

class TDemoStatusLine : public TStatusLine {
 public:
  using TStatusLine::TStatusLine;
  // The contexts are those given to the items in initMenuBar, so a new menu item needs a case here
  // to show a hint; a context without a case gives an empty one.
  std::string hint(uint16_t ctx) override {
    switch (ctx) {
      case 1000:
        return "Операции с файлами (Открыть,Записать,Закрыть и т.д.)";
      case 1012:
        return "Операции с окнами (Открыть,Упорядочить,Закрыть и т.д.)";
      case 1013:
        return "Различная справочная информация";
      case 1014:
        return "Информация о программе";
      case 0xFF01:
        return "Создать новый файл в новом окне";
      case 0xFF02:
        return "Выбрать для редактирования уже существующий файл";
      case 0xFF06:
        return "Сменить рабочий каталог";
      case 0xFF07:
        return "Временный выход в ДОС";
      case 0xFF08:
        return "Выход из редактора";
      case 0xFF20:
        return "Упорядочить окна мозаикой";
      case 0xFF21:
        return "Упорядочить окна черепицей";
      case 0xFF22:
        return "Закрыть все окна";
      case 0xFF23:
        return "Изменить размеры и положение окна";
      case 0xFF24:
        return "Восстановить преждние размеры окна или полностью распахнуть";
      case 0xFF25:
        return "Перейти к следующему окну";
      case 0xFF26:
        return "Перейти к предыдущему окну";
      case 0xFF27:
        return "Закрыть активное окно";
      default:
        return {};
    }
  }
};

// A file that cannot be opened gives no lines, just like an empty one. Reading stops at 100000
// lines, which bounds the memory a huge file can take.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string l;
  while (lines.size() < 100000 && std::getline(in, l)) lines.push_back(l);
  return lines;
}

}  // namespace

TDemoApp::TDemoApp(TEventSource& source, std::vector<std::string> files)
    : TApplication(source), files_(std::move(files)) {}

// Takes the top row of r. The last number of each item or submenu is its help context, which
// TDemoStatusLine::hint turns into a text and initStatusLine uses to choose the set of keys.
TMenuBar* TDemoApp::initMenuBar(const TRect& r) {
  TRect b = r;
  b.b.y = b.a.y + 1;
  return new TMenuBar(
      b, TMenu{{
             subMenu("~Ф~айл", 1000,
                     {menuItem("~Н~овый", cmNew, kbNoKey, 0xFF01),
                      menuItem("~О~ткрыть...", cmOpen, kbF3, 0xFF02, "F3"),
                      menuItem("~С~охранить", cmSave, kbF2, 0xFF03, "F2"), menuLine(),
                      menuItem("С~м~енить каталог...", cmChangeDir, kbNoKey, 0xFF06),
                      menuItem("Выход в ~Д~ОС", cmDosShell, kbNoKey, 0xFF07),
                      menuItem("З~а~вершение", cmQuit, kbAltX, 0xFF08, "Alt+X")}),
             subMenu("~Д~емо", 1007,
                     {menuItem("~О~шибка", cmErrorBox, kbNoKey, 0),
                      menuItem("~В~опрос", cmQuestionBox, kbNoKey, 0),
                      menuItem("~Н~айти...", cmFindDialog, kbNoKey, 0),
                      menuItem("~С~писок...", cmListDialog, kbNoKey, 0)}),
             subMenu("~О~кно", 1012,
                     {menuItem("Размещение ~в~стык", cmTile, kbNoKey, 0xFF20),
                      menuItem("К~a~скадное размещение", cmCascade, kbNoKey, 0xFF21),
                      menuItem("~З~акрыть все окна", cmCloseAll, kbNoKey, 0xFF22), menuLine(),
                      menuItem("~Р~азмеры/Перемещение", cmResize, kbCtrlF5, 0xFF23, "Ctrl+F5"),
                      menuItem("Рас~п~ахнуть", cmZoom, kbF5, 0xFF24, "F5"),
                      menuItem("~С~ледующее", cmNext, kbF6, 0xFF25, "F6"),
                      menuItem("~П~редыдущее", cmPrev, kbShiftF6, 0xFF26, "Shift+F6"),
                      menuItem("За~к~рыть", cmClose, kbAltF3, 0xFF27, "Alt+F3")}),
             subMenu("П~о~мощь", 1013, {menuItem("~О~ редакторе...", cmAbout, kbNoKey, 1014)}),
         }});
}

// Takes the bottom row of r. Contexts up to 999 get the full line; the menus' contexts, from 1000
// up, get the shorter one. Items with an empty text show nothing and only bind their key.
TStatusLine* TDemoApp::initStatusLine(const TRect& r) {
  TRect b = r;
  b.a.y = b.b.y - 1;
  return new TDemoStatusLine(
      b,
      {TStatusDef(
           0, 999,
           {TStatusItem("~F1~ Помощь", kbF1, cmHelp), TStatusItem("~Alt+X~ Выход", kbAltX, cmQuit),
            TStatusItem("~F2~ Сохранить", kbF2, cmSave), TStatusItem("~F3~ Открыть", kbF3, cmOpen),
            TStatusItem("~Alt+F3~ Закрыть", kbAltF3, cmClose), TStatusItem("", kbF5, cmZoom),
            TStatusItem("~F10~ Меню", kbF10, cmMenu), TStatusItem("", kbCtrlF5, cmResize)}),
       TStatusDef(1000, 0xFFFF,
                  {TStatusItem("~F1~ Помощь", kbF1, cmHelp), TStatusItem("", kbAltX, cmQuit),
                   TStatusItem("", kbF10, cmMenu), TStatusItem("", kbAltF3, cmClose),
                   TStatusItem("", kbF5, cmZoom), TStatusItem("", kbCtrlF5, cmResize),
                   TStatusItem("", kbF6, cmNext), TStatusItem("", kbShiftF6, cmPrev)})});
}

// Sets up the clock and the editor before any file opens, then goes through the arguments in
// order. For "a.txt -e b.lsp", a.txt opens in a text window and b.lsp in an editor window.
void TDemoApp::start() {
  // No window is open yet, so there is nothing to arrange or close; idle enables the window
  // commands once there is.
  disableCommands({cmSave, cmTile, cmCascade, cmCloseAll});
  TRect r = getExtent();
  // On a screen 80 columns wide the clock takes columns 72 to 79 of the top row.
  r.a.x = r.b.x - 8;
  r.b.y = r.a.y + 1;
  clock_ = new TClockView(r);
  insert(clock_);
  installDemoEditor(desktop);
  bool edit = false;  // the files after "-e" open in editor windows
  for (const std::string& f : files_) {
    if (f == "-e") {
      edit = true;
      continue;
    }
    if (edit) {
      if (openDemoEditor(desktop, f, 1)) enableCommand(cmCloseAll);
      continue;
    }
    // A name with wildcards cannot be opened as it is, so the file dialog starts with it as its
    // pattern.
    if (hasWildcards(f)) {
      auto* d = new TFileDialog(f, "Открыть файл", "~И~мя", fdOpenButton | fdHelpButton, 100);
      if (executeDialog(d) != cmCancel) openWindow(d->getFileName());
    } else {
      // The error code keeps an unreadable current directory from throwing.
      std::error_code ec;
      openWindow(expandPath(f, std::filesystem::current_path(ec).string()));
    }
  }
  // Any argument suppresses the box, even a lone "-e".
  if (files_.empty()) aboutBox();
}

void TDemoApp::openWindow(const std::string& fileName) {
  TRect r = desktop->getExtent();
  // Steps the new window one cell right and down from the current one, with the far corner fixed:
  // 80 by 23 becomes 79 by 22. Below the minimum sizes it stops shrinking. When no window is
  // current, the cast gives null and the whole desktop is used.
  if (auto* cur = dynamic_cast<TWindow*>(desktop->current)) {
    r = cur->getBounds();
    if (r.width() > 16) r.a.x++;
    if (r.height() > 6) r.a.y++;
  }
  // The lowest free number from 1 to 253 wins, so closing window 2 makes 2 the next one given out.
  // When all are taken, further windows share 254, which the search does not test.
  int n = 254;
  for (int i = 1; i <= 253; ++i)
    if (!numbers_[static_cast<size_t>(i)]) {
      n = i;
      break;
    }
  numbers_[static_cast<size_t>(n)] = true;
  std::vector<std::string> text;
  // An unnamed window gets sixty sample lines, enough to try the scrolling.
  if (fileName.empty()) {
    for (int i = 1; i <= 60; ++i)
      text.push_back("Строка " + std::to_string(i) + " окна " + std::to_string(n));
  } else {
    text = readLines(fileName);
  }
  // The window keeps a reference to numbers_ and clears its entry when destroyed.
  desktop->insert(
      new TDemoWindow(r, fileName.empty() ? "Без имени" : fileName, n, std::move(text), numbers_));
  enableCommand(cmCloseAll);
}

void TDemoApp::aboutBox() {
  auto* d = new TDialog(TRect(0, 0, 35, 13), "О редакторе");
  d->options |= ofCentered;
  d->insert(new TStaticText(TRect(6, 2, 28, 9),
                            "\x03Текстовый\n\n\x03Редактор Лиспа\n\n\x03Версия 1.1, 1996 г.\n\n"
                            "\x03Демонстрация"));
  d->insert(new TButton(TRect(12, 10, 22, 12), "O~K~", cmOK, bfDefault));
  executeDialog(d);
}

void TDemoApp::openFile() {
  auto* d = new TFileDialog("*.LSP", "Открыть файл", "~И~мя", fdOpenButton | fdHelpButton, 100);
  if (validView(d)) {
    uint16_t c = desktop->execView(d);
    // The name must be read while the dialog exists. Destroying and flushing it before openWindow
    // also means the file window opens with the dialog gone.
    std::string name = d->getFileName();
    destroy(d);
    flushDestroyed();
    if (c != cmCancel) openWindow(name);
  }
}

void TDemoApp::findDialog() {
  auto* d = new TDialog(TRect(0, 0, 38, 12), "Найти");
  d->options |= ofCentered;
  // Kept in a variable because the label and the history button are tied to this field, and its
  // text is read after the dialog ends.
  auto* input = new TInputLine(TRect(3, 3, 32, 4), 80);
  d->insert(input);
  d->insert(new TLabel(TRect(2, 2, 19, 3), "~Т~екст для поиска", input));
  d->insert(new THistory(TRect(32, 3, 35, 4), input, 10));
  d->insert(
      new TCheckBoxes(TRect(3, 5, 35, 7), {"~Р~азличие больш.и мал.букв", "~Т~олько целое слово"}));
  d->insert(new TButton(TRect(14, 9, 24, 11), "O~K~", cmOK, bfDefault));
  d->insert(new TButton(TRect(26, 9, 36, 11), "Отмена", cmCancel, bfNormal));
  uint16_t c = desktop->execView(d);
  // Read before destroy, which takes the input line away together with its dialog; the text is
  // used only after OK.
  std::string text = input->getData();
  destroy(d);
  flushDestroyed();
  if (c == cmOK) messageBox("\x03Искали: %s", mfInformation | mfOKButton, text);
}

void TDemoApp::listDialog() {
  auto* d = new TDialog(TRect(0, 0, 44, 16), "Список");
  d->options |= ofCentered;
  // Created before the list, which takes the bar in its constructor.
  auto* bar = new TScrollBar(TRect(28, 3, 29, 12));
  d->insert(bar);
  auto* list = new TListBox(TRect(3, 3, 28, 12), 1, bar);
  std::vector<std::string> items;
  for (int i = 1; i <= 40; ++i) items.push_back("Элемент " + std::to_string(i));
  list->newList(items);
  d->insert(list);
  d->insert(new TLabel(TRect(2, 2, 12, 3), "~Э~лементы", list));
  auto* radios = new TRadioButtons(TRect(30, 3, 42, 6), {"~О~дин", "~Д~ва", "~Т~ри"});
  d->insert(radios);
  d->insert(new TButton(TRect(30, 12, 40, 14), "O~K~", cmOK, bfDefault));
  uint16_t c = desktop->execView(d);
  // focused counts from 0 and the items are named from 1, so focus 4 reports item 5. It has to be
  // read before the dialog and its list are destroyed.
  long chosen = list->focused + 1;
  destroy(d);
  flushDestroyed();
  if (c == cmOK) messageBox("\x03Выбран элемент %d", mfInformation | mfOKButton, chosen);
}

// Looks at the key as it is fetched, before handleEvent gets it. The user screen replaces
// everything the application has drawn, hence the full redraw afterwards.
void TDemoApp::getEvent(TEvent& event) {
  TApplication::getEvent(event);
  if (event.what == evKeyDown && event.keyDown.keyCode == kbAltF5) {
    source().showUserScreen();
    redraw();
  }
}

// The base class goes first, and only commands it leaves uncleared are handled here. An unknown
// command returns early without being cleared.
void TDemoApp::handleEvent(TEvent& event) {
  TApplication::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmAbout:
      aboutBox();
      break;
    case cmHelp:
      showDemoHelp(currentHelpCtx());
      break;
    case cmNew:
      // The empty name asks openWindow for sample text.
      openWindow("");
      break;
    case cmOpen:
      openFile();
      break;
    case cmChangeDir:
      executeDialog(new TChDirDialog(cdHelpButton, 101));
      break;
    case cmCloseAll:
      // Closes the current window until only the background is left. flushDestroyed must run in
      // each pass so that desktop->current moves on to the next window.
      while (desktop->current && desktop->current != desktop->background) {
        TView* w = desktop->current;
        if (auto* win = dynamic_cast<TWindow*>(w)) win->close();
        flushDestroyed();
        // The same view is still current, so it refused to close or is not a window; without this
        // test the loop would not end. w may be destroyed by now and is only compared, not used.
        if (desktop->current == w) break;
      }
      // If a window did stay open, the next idle call enables the command again.
      disableCommand(cmCloseAll);
      break;
    case cmErrorBox:
      messageBox("\x03Не хватает %d ) скобок", mfError | mfOKButton, 1L);
      break;
    case cmQuestionBox:
      messageBox("%s был изменен. Записать?", mfInformation | mfYesNoCancel,
                 std::string("/tmp/A.LSP"));
      break;
    case cmFindDialog:
      findDialog();
      break;
    case cmListDialog:
      listDialog();
      break;
    default:
      return;
  }
  clearEvent(event);
}

void TDemoApp::idle() {
  TApplication::idle();
  // clock_ is created in start, so the test covers idle calls made before that.
  if (clock_) clock_->update();
  // Wake just after the next second starts, so the clock never lags.
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // The wait ends 5 ms into the next second: at 300 ms past, it is 705 ms. It stays between 6 and
  // 1005, so it is never zero.
  idleTimeoutMs =
      1005 -
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
  // Worked out afresh on each idle call, so the commands follow windows opened or closed by any
  // route, without each route having to report it.
  bool tileable = !desktop->tileable().empty();
  if (tileable)
    enableCommands({cmTile, cmCascade});
  else
    disableCommands({cmTile, cmCascade});
  // The background is itself a view on the desktop, so a current view alone does not prove that a
  // window is open.
  bool any = desktop->current && desktop->current != desktop->background;
  if (any)
    enableCommand(cmCloseAll);
  else
    disableCommand(cmCloseAll);
}
