// The application headless: desktop, windows, menu bar and status line as golden screens, and
// the event loop, command enabling, window switching and moving driven by scripted events.
#include "dialog.h"
#include "scroll_bar.h"
#include "test_app.h"

namespace {

TEST_F(AppTest, EmptyDesktopWithMenuBarAndStatusLine) { snap("app_empty"); }

// The window added last is the active one, so the picture shows the second frame as active,
// overlapping the inactive first.
TEST_F(AppTest, ActiveAndInactiveWindowFrames) {
  addWindow(app, TRect(0, 0, 40, 12), "Первое", 1);
  addWindow(app, TRect(5, 3, 60, 18), "Второе окно", 2);
  snap("app_two_windows");
}

}  // namespace

namespace {

// F2 must leave no trace in app.commands, while F1 arrives as cmHelp. The command that Alt+X sends
// is not in the list either.
TEST_F(AppTest, StatusLineShowsEnabledKeysAndGreysDisabledOnes) {
  TView::disableCommand(cmSave);
  snap("status_disabled_save");
  // The key of a disabled command does nothing; an enabled one becomes its command.
  src.key(kbF2);
  src.key(kbF1);
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmHelp}));
}

// Window C is added last and is current at first, so Alt+2 has to make a real change. The checks
// are queued between the keys because they look at the state after each one.
TEST_F(AppTest, AltDigitSelectsTheWindowWithThatNumber) {
  TWindow* w1 = addWindow(app, TRect(0, 0, 40, 12), "A", 1);
  TWindow* w2 = addWindow(app, TRect(5, 3, 60, 18), "B", 2);
  addWindow(app, TRect(10, 5, 70, 20), "C", 3);
  src.key(kbAlt2);
  src.then([&] { EXPECT_EQ(app.desktop->current, w2); });
  src.key(kbAlt1);
  src.then([&] { EXPECT_EQ(app.desktop->current, w1); });
  src.key(kbAlt9);  // no such window: nothing changes
  src.then([&] { EXPECT_EQ(app.desktop->current, w1); });
  src.key(kbAltX);
  app.run();
  EXPECT_TRUE(w1->getState(sfActive));
  EXPECT_FALSE(w2->getState(sfActive));
}

TEST_F(AppTest, NextAndPreviousWindowCycleThroughAll) {
  TWindow* a = addWindow(app, TRect(0, 0, 40, 12), "A", 1);
  TWindow* b = addWindow(app, TRect(5, 3, 60, 18), "B", 2);
  TWindow* c = addWindow(app, TRect(10, 5, 70, 20), "C", 3);
  std::vector<TView*> seen;
  for (int i = 0; i < 3; ++i) {
    src.command(cmNext);
    src.then([&] { seen.push_back(app.desktop->current); });
  }
  src.command(cmPrev);
  src.then([&] { seen.push_back(app.desktop->current); });
  src.key(kbAltX);
  app.run();
  // The windows were added as a, b, c, and c is current at the start. Next goes back through them
  // to b and a, then round to c; Previous goes the other way, from c straight to a.
  EXPECT_EQ(seen, std::vector<TView*>({b, a, c, a}));
}

// Two steps right and one down move the window from 10, 5, 50, 15 to 12, 6, 52, 16. The two keys
// with Shift then shift only the lower right corner, which gives 12, 6, 53, 17.
TEST_F(AppTest, CtrlF5MovesWithCursorKeysAndResizesWithShift) {
  TWindow* w = addWindow(app, TRect(10, 5, 50, 15), "W", 1);
  // The test adds the key itself: an item with an empty text shows nothing on the status line but
  // still turns Ctrl+F5 into cmResize.
  app.statusLine->defs[0].items.push_back(TStatusItem("", kbCtrlF5, cmResize));
  src.key(kbCtrlF5);
  src.key(kbRight);
  src.key(kbRight);
  src.key(kbDown);
  src.key(kbRight, 0, kbShift);
  src.key(kbDown, 0, kbShift);
  // The drag is still going on at this step. The state has to show on the frame, which draws
  // itself differently during a move.
  src.then([&] { EXPECT_TRUE(w->frame->getState(sfDragging)); });
  src.key(kbEnter);
  src.then([&] { EXPECT_EQ(w->getBounds(), TRect(12, 6, 53, 17)); });
  // Escape puts the window back where the drag began.
  src.key(kbCtrlF5);
  src.key(kbLeft);
  src.key(kbEsc);
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(w->getBounds(), TRect(12, 6, 53, 17));
  EXPECT_FALSE(w->getState(sfDragging));
}

// Both runs of keys are longer than needed: 20 steps up from row 5, and 100 to the right from
// column 10 on a desktop 80 wide. The limits stop the window, not the number of keys.
TEST_F(AppTest, WindowsStayReachableWhenMovedOffTheDesktop) {
  TWindow* w = addWindow(app, TRect(10, 5, 50, 15), "W", 1);
  src.command(cmResize);
  for (int i = 0; i < 20; ++i) src.key(kbUp);
  for (int i = 0; i < 100; ++i) src.key(kbRight);
  src.key(kbEnter);
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(w->origin.y, 0);                        // the top stays on the desktop
  EXPECT_EQ(w->origin.x, app.desktop->size.x - 1);  // one column still visible
}

// Screen row 6 is desktop row 5, the window's top line. Dragging by 5 and 2 moves it to 15, 7, 55,
// 17. Its last cell is then 54, 16 on the desktop, or 54, 17 on the screen, and pulling that by 6
// and 3 gives 61, 20 as the new lower right corner.
TEST_F(AppTest, MouseDragsTheTitleBarAndTheResizeCorner) {
  TWindow* w = addWindow(app, TRect(10, 5, 50, 15), "W", 1);
  // The desktop starts on screen row 1.
  src.mouse(evMouseDown, {20, 6});
  src.mouse(evMouseMove, {25, 8});
  src.mouse(evMouseUp, {25, 8});
  src.then([&] { EXPECT_EQ(w->getBounds(), TRect(15, 7, 55, 17)); });
  src.mouse(evMouseDown, {54, 17});
  src.mouse(evMouseMove, {60, 20});
  src.mouse(evMouseUp, {60, 20});
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(w->getBounds(), TRect(15, 7, 61, 20));
}

TEST_F(AppTest, CloseAndZoomIcons) {
  TWindow* a = addWindow(app, TRect(0, 0, 30, 10), "A", 1);
  TWindow* b = addWindow(app, TRect(10, 5, 50, 15), "B", 2);
  // The window starts at column 10 and is 40 wide, and the icon is four columns from its right
  // end. The row is 6 because the desktop begins below the menu bar.
  src.click({10 + 40 - 4, 6});  // zoom icon of B
  src.then([&] { EXPECT_EQ(b->getBounds(), app.desktop->getExtent()); });
  src.click({app.desktop->size.x - 4, 1});  // zoomed: the icon is at the right of the screen
  // The second click must bring back the bounds from before the zoom, so the window has to
  // remember them.
  src.then([&] { EXPECT_EQ(b->getBounds(), TRect(10, 5, 50, 15)); });
  src.click({13, 6});  // close icon of B
  src.then([&] {
    // Window b is gone after the click on its close icon, so the checks name only a, which has
    // become current.
    EXPECT_EQ(app.desktop->windows(), std::vector<TView*>({a}));
    EXPECT_EQ(app.desktop->current, a);
  });
  src.key(kbAltX);
  app.run();
}

TEST_F(AppTest, TileAndCascade) {
  std::vector<TWindow*> ws;
  for (int i = 0; i < 3; ++i) ws.push_back(addWindow(app, TRect(i, i, 30 + i, 10 + i), "W", i + 1));
  app.tile();
  // Three windows: two columns, the right one split in two; the front window first.
  EXPECT_EQ(ws[2]->getBounds(), TRect(0, 0, 40, 23));
  // The 23 rows cannot be halved evenly: the upper window gets 11 and the lower one the remaining
  // 12.
  EXPECT_EQ(ws[1]->getBounds(), TRect(40, 0, 80, 11));
  EXPECT_EQ(ws[0]->getBounds(), TRect(40, 11, 80, 23));
  app.cascade();
  // Cascading goes the other way round from tiling: the rearmost window gets the whole desktop and
  // the front one lies furthest inside, so the title of each stays visible.
  EXPECT_EQ(ws[0]->getBounds(), TRect(0, 0, 80, 23));
  EXPECT_EQ(ws[1]->getBounds(), TRect(1, 1, 80, 23));
  EXPECT_EQ(ws[2]->getBounds(), TRect(2, 2, 80, 23));
  // Hidden and non-tileable windows keep their place.
  ws[1]->hide();
  app.tile();
  EXPECT_EQ(ws[1]->getBounds(), TRect(1, 1, 80, 23));
  // With one window hidden only two are tiled, and the front one gets the left half at full
  // height.
  EXPECT_EQ(ws[2]->getBounds(), TRect(0, 0, 40, 23));
}

TEST_F(AppTest, ResizeLaysOutAgainAndSmallScreensClip) {
  addWindow(app, TRect(0, 0, 40, 12), "W", 1);
  TEvent resize;
  resize.what = evResize;
  // The size is changed in a step of its own, before the event that tells the application about
  // it. The layout after evResize is worked out from the new size.
  src.then([&] { src.setSize({100, 30}); });
  src.push(resize);
  src.then([&] {
    // With 30 rows the status line moves to row 29, and the desktop takes what is left between it
    // and the menu bar.
    EXPECT_EQ(app.statusLine->getBounds(), TRect(0, 29, 100, 30));
    EXPECT_EQ(app.menuBar->getBounds(), TRect(0, 0, 100, 1));
    EXPECT_EQ(app.desktop->getBounds(), TRect(0, 1, 100, 29));
    EXPECT_EQ(src.screen().width(), 100);
  });
  // The screen is now smaller than the 40 by 12 window, so drawing has to cut it off at the edges.
  src.then([&] { src.setSize({30, 8}); });
  src.push(resize);
  src.then([&] { EXPECT_EQ(src.screen().height(), 8); });
  src.key(kbAltX);
  app.run();
}

TEST_F(AppTest, IdleRunsWhenNoEventWaitsAndCommandChangesRedrawTheStatusLine) {
  // A class of its own counts the calls of idle() and switches a command off from inside it. No
  // key or other event then causes a redraw, so the grey item below can come only from the change
  // of the command.
  struct TIdleApp : TTestApp {
    using TTestApp::TTestApp;
    void idle() override {
      TTestApp::idle();
      ++idles;
      if (idles == 2) disableCommand(cmSave);
    }
    int idles = 0;
  };
  // The fixture's application has no such idle(), so this one gets its own event source, and its
  // views are set up by hand.
  THeadlessSource s2;
  TIdleApp a2(s2);
  a2.initViews();
  s2.idle(3);
  s2.then([&] {
    // Only a lower limit is checked, since the loop may be idle more often than the script asks.
    EXPECT_GE(a2.idles, 3);
    EXPECT_EQ(s2.screen().at(26, 24).attr, 0x78);  // "F2 Сохранить" is grey now
  });
  s2.key(kbAltX);
  a2.run();
  // The set of enabled commands is static and shared by both applications and by later tests, so
  // the change is undone here.
  TView::enableCommand(cmSave);
}

TEST_F(AppTest, AnExhaustedScriptEndsTheLoop) {
  src.key(kbF1);
  app.run();  // no Alt+X: the loop ends when the script does
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmHelp}));
}

}  // namespace

namespace {

// The command depends on where the button is let go. The first click sends cmHelp; the second
// press starts on the same item but ends in column 40, so the list holds one entry, not two.
TEST_F(AppTest, AClickOnAStatusLineItemSendsItsCommandWhenReleasedOnIt) {
  src.click({3, 24});  // "F1 Помощь"
  src.mouse(evMouseDown, {3, 24});
  src.mouse(evMouseMove, {40, 24});  // released away from the item: nothing
  src.mouse(evMouseUp, {40, 24});
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmHelp}));
}

// The letter comes with its scan code in the upper byte, 0x2D, the same one that Alt+X has. The
// armed prefix turns the plain key into the Alt key, and the program quits.
TEST_F(AppTest, EscapeThenALetterTypesAltWithIt) {
  src.key(kbEsc);         // no view takes it: the prefix is armed
  src.key(0x2D78, U'x');  // x: Alt+X
  app.run();
  EXPECT_EQ(app.endState, cmQuit);
}

// The dialog is centred on the desktop, not on the screen. At 80 by 25 the desktop has 23 rows:
// (80 - 30) / 2 is 25 and (23 - 9) / 2 is 7. At 120 by 40 it has 38 rows, which gives 45 and,
// rounded down, 14.
TEST_F(AppTest, ADialogStaysCentredWhenTheScreenChangesSize) {
  auto* d = new TDialog(TRect(0, 0, 30, 9), "Д");
  d->options |= ofCentered;
  TEvent resize;
  resize.what = evResize;
  src.then([&] { EXPECT_EQ(d->getBounds(), TRect(25, 7, 55, 16)); });
  src.then([&] { src.setSize({120, 40}); });
  src.push(resize);
  src.then([&] { EXPECT_EQ(d->getBounds(), TRect(45, 14, 75, 23)); });
  src.click({47, 15});  // its close icon: a modal dialog is cancelled
  // This call plays the queued steps itself and returns only when the dialog ends, so they all had
  // to be queued before it.
  EXPECT_EQ(app.executeDialog(d), cmCancel);
}

}  // namespace

namespace {

TEST_F(AppTest, AMessageOverTheStatusLineStaysUntilTheLineHasAReasonToChange) {
  // The row is built as a full line of 80 grey cells with the text over it. The marks ~ switch to
  // the second colour and take no cell: the slash is in column 19, so column 20 is the highlighted
  // "a".
  TDrawBuffer row(80);
  row.moveChar(0, U' ', 0x70, 80);
  row.moveCStr(1, "Идет запись файла ~/a.lsp~", 0x70, 0x74);
  app.statusLine->showMessage(row);
  EXPECT_EQ(rowText(src.screen(), 24, 0, 20), " Идет запись файла /");
  EXPECT_EQ(src.screen().at(20, 24).attr, 0x74);
  // Being idle must not bring the status line back, or a message would vanish before it could be
  // read.
  src.idle();
  src.then([&] { EXPECT_EQ(rowText(src.screen(), 24, 0, 8), " Идет за"); });
  src.command(cmMenu);  // the menu changes the help context: the status line comes back
  src.then([&] { EXPECT_EQ(rowText(src.screen(), 24, 0, 10), " F1 Помощь"); });
  src.key(kbEsc);
  src.key(kbAltX);
  app.run();
  EXPECT_FALSE(app.statusLine->showingMessage());
}

}  // namespace

namespace {

// The exception comes out of a view's event handler in the middle of a command. The loop has to
// catch it, show the message and carry on with the next event.
TEST_F(AppTest, MemoryRunningOutInACommandIsToldAndTheProgramGoesOn) {
  struct TGreedyView : TView {
    using TView::TView;
    void handleEvent(TEvent& e) override {
      if (e.what == evCommand && e.message.command == cmNew) throw std::bad_alloc();
      TView::handleEvent(e);
    }
  };
  auto* w = addWindow(app, TRect(0, 0, 30, 10), "W", 1);
  auto* v = new TGreedyView(TRect(1, 1, 5, 5));
  // The view must be selectable to become the current one in its window; that is how the command
  // reaches it.
  v->options |= ofSelectable;
  w->insert(v);
  src.command(cmNew);
  src.then(
      [&] { EXPECT_NE(dumpScreen(src.screen()).find("Не достаточно памяти"), std::string::npos); });
  // Enter closes the message. The F1 behind it then arrives as cmHelp, which shows that events are
  // still handed out normally.
  src.key(kbEnter);
  src.key(kbF1);
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.commands, std::vector<uint16_t>({cmHelp}));
}

}  // namespace

namespace {

TEST_F(AppTest, AWindowBeingMovedShowsItsFrameInTheIconColour) {
  TWindow* w = addWindow(app, TRect(2, 1, 30, 8), "Окно", 3);
  // The scroll bar lies in column 27, the last one of a window 28 wide, so it covers part of the
  // right frame line and its look during the move is in the picture too.
  w->insert(new TScrollBar(TRect(27, 1, 28, 6)));
  src.command(cmResize);
  // The picture is taken while the drag is going on, and only of the area around the window. Enter
  // then ends the drag, so that Alt+X is not taken as one of its keys.
  snapLater("window_dragging", TRect(0, 1, 34, 11));
  src.key(kbEnter);
  src.key(kbAltX);
  app.run();
}

}  // namespace
