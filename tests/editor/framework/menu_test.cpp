// The menu bar and its boxes: F10, cursor keys, hot letters, key texts, separators, disabled
// items, the help context and hint of the highlighted item, the mouse.
#include "test_app.h"

namespace {

TEST_F(AppTest, F10HighlightsTheBarAndTheStatusLineFollowsTheItem) {
  app.statusLine->defs[0].items.push_back(TStatusItem("", kbF10, cmMenu));
  src.key(kbF10);
  snapLater("menu_bar_highlighted");
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 1000); });
  src.key(kbDown);
  src.key(kbDown);
  snapLater("menu_file_open_item");
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 0xFF02); });
  src.key(kbEsc);
  src.key(kbEsc);
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 0); });
  src.key(kbAltX);
  app.run();
  EXPECT_TRUE(app.commands.empty());
}

TEST_F(AppTest, EnterOnAnItemSendsItsCommandOnceTheMenuIsClosed) {
  src.command(cmMenu);
  src.key(kbEnter);
  src.key(kbDown);
  src.key(kbEnter);
  src.then([&] { EXPECT_EQ(app.modalView(), &app); });
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmOpen}));
}

TEST_F(AppTest, HotLettersAreCyrillicAndAltLatinLettersDoNotOpenTheMenu) {
  src.key(kbAltF);  // Alt+F: not a shortcut of "~Ф~айл"
  src.then([&] { EXPECT_EQ(app.modalView(), &app); });
  src.command(cmMenu);
  src.text(U"о");  // "~О~кно", lower case
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 0xFF20); });
  src.key(kbLeft);
  src.text(U"С");  // "~С~охранить"
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmSave}));
}

TEST_F(AppTest, DisabledItemsAreGreyAndCannotBeChosenNorTheirKeysUsed) {
  TView::disableCommand(cmOpen);
  src.key(kbF3);
  src.command(cmMenu);
  src.key(kbEnter);
  snapLater("menu_disabled_item", TRect(0, 0, 30, 8));
  src.key(kbDown);
  src.key(kbEnter);  // on the disabled item: nothing
  src.then([&] { EXPECT_NE(app.modalView(), &app); });
  src.key(kbEsc);
  src.key(kbEsc);
  src.key(kbAltX);
  app.run();
  EXPECT_TRUE(app.commands.empty());
}

TEST_F(AppTest, LeftAndRightMoveBetweenOpenMenusAndKeysOfItemsWorkInside) {
  src.command(cmMenu);
  src.key(kbEnter);
  src.key(kbRight);
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 0xFF20); });
  src.key(kbRight);  // wraps to the first menu
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 0xFF01); });
  src.key(kbF2);  // the key of an item, while a menu is open
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmSave}));
}

TEST_F(AppTest, MouseOpensAMenuAndChoosesAnItem) {
  src.click({3, 0});  // "Файл"
  src.then([&] { EXPECT_EQ(app.currentHelpCtx(), 0xFF01); });
  src.mouse(evMouseMove, {4, 6});
  src.mouse(evMouseUp, {4, 6});  // "Завершение": a separator lies between
  app.run();
  EXPECT_TRUE(app.commands.empty());  // cmQuit ends the program instead of being recorded
  EXPECT_EQ(app.endState, cmQuit);
}

TEST_F(AppTest, ClickOutsideClosesTheMenu) {
  src.click({3, 0});
  src.click({40, 15});
  src.then([&] { EXPECT_EQ(app.modalView(), &app); });
  src.key(kbAltX);
  app.run();
  EXPECT_TRUE(app.commands.empty());
}

TEST_F(AppTest, AStatusLineCommandWhileAMenuIsOpenClosesItAndIsDelivered) {
  src.command(cmMenu);
  src.key(kbEnter);
  src.key(kbF1);
  src.then([&] { EXPECT_EQ(app.modalView(), &app); });
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmHelp}));
}

}  // namespace

namespace {

TEST(MenuBar, ACommandItemOnTheBarItselfIsChosenByEnter) {
  THeadlessSource src;
  struct TBarApp : TApplication {
    using TApplication::TApplication;
    TMenuBar* initMenuBar(const TRect& r) override {
      TRect b = r;
      b.b.y = 1;
      return new TMenuBar(b, TMenu{{subMenu("~A~", 0, {menuItem("~B~", 200, kbNoKey, 0)}),
                                    menuItem("~C~", 201, kbNoKey, 0)}});
    }
    void handleEvent(TEvent& e) override {
      TApplication::handleEvent(e);
      if (e.what == evCommand) got.push_back(e.message.command);
    }
    std::vector<uint16_t> got;
  } app(src);
  src.command(cmMenu);
  src.key(kbRight);
  src.key(kbEnter);
  src.key(kbAltC);  // Alt with a Latin hot letter opens or chooses from the bar
  src.key(kbAltA);
  src.key(kbEnter);
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.got, std::vector<uint16_t>({201, 201, 200}));
}

}  // namespace
