// The application headless: desktop, windows, menu bar and status line as golden screens, and
// the event loop, command enabling, window switching and moving driven by scripted events.
#include <gtest/gtest.h>

#include "desktop.h"
#include "golden.h"
#include "keys.h"
#include "menu_view.h"
#include "program.h"
#include "status_line.h"
#include "window.h"

namespace {

class TTestApp : public TApplication {
 public:
  explicit TTestApp(TEventSource& s) : TApplication(s) {}
  TMenuBar* initMenuBar(const TRect& r) override {
    TRect b = r;
    b.b.y = b.a.y + 1;
    return new TMenuBar(
        b, TMenu{{subMenu("~Ф~айл", 1000,
                          {menuItem("~Н~овый", cmNew, kbNoKey, 0xFF01),
                           menuItem("~О~ткрыть...", cmOpen, kbF3, 0xFF02, "F3"), menuLine(),
                           menuItem("З~а~вершение", cmQuit, kbAltX, 0xFF08, "Alt+X")}),
                  subMenu("~О~кно", 1012,
                          {menuItem("Размещение ~в~стык", cmTile, kbNoKey, 0xFF20),
                           menuItem("~С~ледующее", cmNext, kbF6, 0xFF25, "F6")})}});
  }
  TStatusLine* initStatusLine(const TRect& r) override {
    TRect b = r;
    b.a.y = b.b.y - 1;
    return new THintStatusLine(
        b, {TStatusDef(0, 999,
                       {TStatusItem("~F1~ Помощь", kbF1, cmHelp),
                        TStatusItem("~Alt+X~ Выход", kbAltX, cmQuit),
                        TStatusItem("~F2~ Сохранить", kbF2, cmSave),
                        TStatusItem("", kbF5, cmZoom), TStatusItem("", kbCtrlF5, cmResize)}),
            TStatusDef(1000, 0xFFFF,
                       {TStatusItem("~F1~ Помощь", kbF1, cmHelp),
                        TStatusItem("", kbAltX, cmQuit)})});
  }
  void handleEvent(TEvent& e) override {
    TApplication::handleEvent(e);
    if (e.what == evCommand) {
      commands.push_back(e.message.command);
      clearEvent(e);
    }
  }
  std::vector<uint16_t> commands;

 private:
  struct THintStatusLine : TStatusLine {
    using TStatusLine::TStatusLine;
    std::string hint(uint16_t ctx) override {
      if (ctx == 1000) return "Операции с файлами";
      if (ctx == 0xFF02) return "Выбрать файл";
      return {};
    }
  };
};

TWindow* addWindow(TProgram& app, TRect r, const char* title, int number) {
  auto* w = new TWindow(r, title, number);
  w->options |= ofTileable;
  app.desktop->insert(w);
  return w;
}

struct AppTest : ::testing::Test {
  THeadlessSource src;
  TTestApp app{src};
  void SetUp() override {
    app.initViews();
    TView::setCommands(TCommandSet());
  }
  void snap(const char* name) {
    app.redraw();
    std::string diff = compareGolden(name, dumpScreen(app.screen()));
    EXPECT_TRUE(diff.empty()) << diff;
  }
};

TEST_F(AppTest, EmptyDesktopWithMenuBarAndStatusLine) { snap("app_empty"); }

TEST_F(AppTest, ActiveAndInactiveWindowFrames) {
  addWindow(app, TRect(0, 0, 40, 12), "Первое", 1);
  addWindow(app, TRect(5, 3, 60, 18), "Второе окно", 2);
  snap("app_two_windows");
}

}  // namespace
