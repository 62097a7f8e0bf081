// lispedit's screens headless: the about box, every menu with its hint, both status-line
// sets, the clock, and the keys that must not open a menu.
#include "app/lisp_app.h"

#include "app/clock_view.h"
#include "app/lisp_commands.h"
#include "app/lisp_menus.h"
#include "keys.h"
#include "lisp_app_test.h"
#include "menu_view.h"
#include "status_line.h"

namespace {

TEST_F(LispAppTest, WithoutArgumentsTheAboutBoxShowsOverAnEmptyDesktop) {
  // Queued before start() because the about box is modal: start() plays the script inside it, so
  // the comparison happens while the box is open and the Enter after it closes the box. The snap()
  // after start() then sees the desktop alone.
  snapLater("about_box");
  src.key(kbEnter);
  start({});
  snap("empty_desktop");
}

TEST_F(LispAppTest, EveryMenuWithItsHint) {
  // Without a window: the editing, saving, search and window commands are grey.
  const char* names[] = {"menu_file",  "menu_edit",   "menu_search",
                         "menu_tools", "menu_window", "menu_help"};
  src.key(kbEnter);  // the about box
  // The whole script is queued before the program exists. For i = 2, F10 enters the menu bar, two
  // Rights reach the third menu, Down opens it, and the two Escapes close first the menu and then
  // the bar, so the next pass starts from the same state.
  for (int i = 0; i < 6; ++i) {
    src.key(kbF10);
    for (int r = 0; r < i; ++r) src.key(kbRight);
    src.key(kbDown);
    snapLater(names[i]);
    src.key(kbEsc);
    src.key(kbEsc);
  }
  src.key(kbAltX);
  start({});
  run();
}

TEST_F(LispAppTest, TheHintFollowsTheHighlightedItem) {
  struct Case {
    int downs;
    const char* hint;
  } cases[] = {{0, "Создать новый файл в новом окне"},
               {1, "Выбрать для редактирования уже существующий файл"},
               {5, "Сменить рабочий каталог"},
               {7, "Выход из редактора"}};
  for (const Case& c : cases) {
    src.key(kbF10);
    src.key(kbDown);
    // The Down before this loop only opens the menu on its first item, so downs counts the steps
    // from there and 0 means the first item.
    for (int d = 0; d < c.downs; ++d) src.key(kbDown);
    src.then([this, c] {
      std::string bottom = screenRow(24);
      EXPECT_NE(bottom.find(c.hint), std::string::npos) << bottom;
      // The menu set has only F1 with a text.
      EXPECT_NE(bottom.find("F1 Помощь"), std::string::npos) << bottom;
      EXPECT_EQ(bottom.find("Alt+X Выход"), std::string::npos) << bottom;
    });
    src.key(kbEsc);
    src.key(kbEsc);
  }
  src.key(kbAltX);
  start({"a.lsp"});
  run();
}

TEST_F(LispAppTest, HintTexts) {
  EXPECT_EQ(lispHint(hcBrackets), "Проверка скобок \"()\" в текущем окне редактора");
  EXPECT_EQ(lispHint(hcRunInterpreter), "Вызов внешнего интерпретатора Лиспа (Norvo 2.0)");
  EXPECT_EQ(lispHint(hcZoom), "Восстановить преждние размеры окна или полностью распахнуть");
  for (uint16_t none : {0, 999, 1005, 1006, 0xFF15, 0xFF28}) EXPECT_EQ(lispHint(none), "");
}

TEST_F(LispAppTest, TheCascadeItemHasTheLatinA) {
  TMenu m = lispMenu();
  // Must be an ASSERT: the lines below index items[4] and would read past the end of a shorter
  // menu.
  ASSERT_EQ(m.items.size(), 6u);
  const TMenu& window = *m.items[4].subMenu;
  EXPECT_EQ(window.items[1].name, "К~a~скадное размещение");
  // Indexes are UTF-8 bytes: К takes 0 and 1, the tilde 2, so the letter is at 3. A Cyrillic а
  // would put the first of its two bytes there.
  EXPECT_EQ(window.items[1].name[3], 'a');  // 0x61, not the Cyrillic а
  EXPECT_EQ(m.items[4].helpCtx, hcWindowMenu);
  EXPECT_EQ(window.items[1].helpCtx, hcCascade);
}

TEST_F(LispAppTest, TheStatusLineSetsByContext) {
  auto defs = lispStatusDefs();
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].min, 0);
  EXPECT_EQ(defs[0].max, 999);
  // The two ranges must adjoin, 999 then 1000, so that no help context is left without a set.
  EXPECT_EQ(defs[1].min, 1000);
  EXPECT_EQ(defs[1].max, 0xFFFF);
  ASSERT_EQ(defs[1].items.size(), 9u);
  for (size_t i = 1; i < defs[1].items.size(); ++i) EXPECT_EQ(defs[1].items[i].text, "");
}

TEST_F(LispAppTest, TheClockShowsTheTimeInTheMenuLine) {
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  // The row is UTF-8 with Cyrillic menu names, so its byte length exceeds its 80 columns. Counting
  // back from the end still works because the clock's eight characters are ASCII.
  EXPECT_EQ(screenRow(0).substr(screenRow(0).size() - 8), "09:05:07");
  EXPECT_EQ(app->clock->getBounds(), TRect(72, 0, 80, 1));
}

// The clock used to stay at columns 72..79 when the terminal grew.
TEST_F(LispAppTest, TheClockFollowsTheRightEdgeWhenTheTerminalChangesSize) {
  // The size changes before the resize event is delivered, so the program finds the new width when
  // it handles the event; 100 - 8 puts the clock at column 92.
  src.then([this] { src.setSize({100, 30}); });
  TEvent resize;
  resize.what = evResize;
  src.push(resize);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  EXPECT_EQ(app->clock->getBounds(), TRect(92, 0, 100, 1));
  EXPECT_EQ(screenRow(0).substr(screenRow(0).size() - 8), "09:05:07");
}

TEST_F(LispAppTest, TheClockRedrawsOnlyWhenTheSecondChanges) {
  int second = 1;
  TClockView clock(TRect(0, 0, 8, 1), [&] {
    std::tm tm{};
    tm.tm_sec = second;
    return tm;
  });
  clock.update();
  EXPECT_EQ(clock.text(), "00:00:01");
  second = 59;
  clock.update();
  EXPECT_EQ(clock.text(), "00:00:59");
  // A static function cannot see the clock passed in above, so only a range can be checked.
  int ms = TClockView::msToNextSecond();
  EXPECT_GT(ms, 0);
  EXPECT_LE(ms, 1005);
}

TEST_F(LispAppTest, AltLatinLetterOpensNoMenuButF10Does) {
  src.key(kbAltF, 0, kbAltShift);
  // With no menu open the application itself is the modal view; an open menu takes that place,
  // which the cast below detects.
  src.then([this] { EXPECT_EQ(app->modalView(), app.get()); });
  src.key(kbF10);
  src.then([this] { EXPECT_NE(dynamic_cast<TMenuView*>(app->modalView()), nullptr); });
  src.key(kbEsc);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  // Alt+F went to the editor window: the template of Float.
  EXPECT_NE(screenText().find("(Float "), std::string::npos);
}

}  // namespace
