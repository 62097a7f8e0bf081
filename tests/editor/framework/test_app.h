// A small application for the view tests: menus and status line in the style of the editor,
// every command it receives recorded, run headless against a scripted event source.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop.h"
#include "golden.h"
#include "history.h"
#include "keys.h"
#include "menu_view.h"
#include "program.h"
#include "status_line.h"
#include "window.h"

// Gives view tests an application with fixed menus and status line, plus a fixture that scripts
// its input. Tests queue keys, mouse events and callbacks in src, then call run; callbacks check
// state in the middle of the script, and commands that no view or base class used end up in the
// commands list. Menu items carry help contexts, which choose both the status line definition and
// its hint.
class TTestApp : public TApplication {
 public:
  explicit TTestApp(TEventSource& s) : TApplication(s) {}
  TMenuBar* initMenuBar(const TRect& r) override {
    TRect b = r;
    b.b.y = b.a.y + 1;
    return new TMenuBar(
        b, TMenu{{subMenu("~Ф~айл", 1000,
                          {menuItem("~Н~овый", cmNew, kbNoKey, 0xFF01),
                           menuItem("~О~ткрыть...", cmOpen, kbF3, 0xFF02, "F3"),
                           menuItem("~С~охранить", cmSave, kbF2, 0xFF03, "F2"), menuLine(),
                           menuItem("З~а~вершение", cmQuit, kbAltX, 0xFF08, "Alt+X")}),
                  subMenu("~О~кно", 1012,
                          {menuItem("Размещение ~в~стык", cmTile, kbNoKey, 0xFF20),
                           menuItem("~С~ледующее", cmNext, kbF6, 0xFF25, "F6")})}});
  }
  TStatusLine* initStatusLine(const TRect& r) override {
    TRect b = r;
    // Keeps only the bottom row, as the menu bar keeps only the top one.
    b.a.y = b.b.y - 1;
    // Contexts up to 999 get the full line. A highlighted menu (1000) or item (0xFF02) falls into
    // the second range. Items with empty text bind a key without showing a label.
    return new THintStatusLine(
        b,
        {TStatusDef(0, 999,
                    {TStatusItem("~F1~ Помощь", kbF1, cmHelp),
                     TStatusItem("~Alt+X~ Выход", kbAltX, cmQuit),
                     TStatusItem("~F2~ Сохранить", kbF2, cmSave), TStatusItem("", kbF5, cmZoom),
                     TStatusItem("", kbCtrlF5, cmResize)}),
         TStatusDef(1000, 0xFFFF,
                    {TStatusItem("~F1~ Помощь", kbF1, cmHelp), TStatusItem("", kbAltX, cmQuit)})});
  }
  void handleEvent(TEvent& e) override {
    // The base class goes first, so a command it handles itself, such as cmQuit, is not recorded.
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

inline TWindow* addWindow(TProgram& app, TRect r, const char* title, int number) {
  auto* w = new TWindow(r, title, number);
  w->options |= ofTileable;
  app.desktop->insert(w);
  return w;
}

struct AppTest : ::testing::Test {
  // Must stay declared before app, which is constructed with a reference to it and destroyed
  // before it.
  THeadlessSource src;
  TTestApp app{src};
  void SetUp() override {
    app.initViews();
    // The command set and the history are reached without an application object, so both are reset
    // here, or one test's disabled command could show up in the next.
    TView::setCommands(TCommandSet());
    historyClear();
  }
  void snap(const char* name) {
    app.redraw();
    std::string diff = compareGolden(name, dumpScreen(app.screen()));
    EXPECT_TRUE(diff.empty()) << diff;
  }
  // Compares the screen when the script reaches this point (inside a modal loop).
  void snapLater(const char* name, TRect region = TRect(0, 0, 80, 25)) {
    // The callback keeps only the name pointer, so the name must live until the script runs; a
    // string literal does.
    src.then([this, name, region] {
      std::string diff = compareGolden(name, dumpScreen(src.screen(), region));
      EXPECT_TRUE(diff.empty()) << diff;
    });
  }
};
