// A storm of random keys, mouse actions and screen sizes against the whole view tree (windows,
// menus, dialogs, message boxes, the file dialog): nothing may crash, hang or leak, and the
// program still ends on Alt+X afterwards.
#include <random>

#include "button.h"
#include "dialog.h"
#include "file_dialog.h"
#include "input_line.h"
#include "label.h"
#include "message_box.h"
#include "test_app.h"

namespace {

// Queues thousands of pseudo-random events in a headless source, then runs the application over
// them until the script is used up. This class turns three commands into real views, a message
// box, a file dialog and a new window, so that the storm also reaches nested modal loops and a
// growing desktop. Those commands are cleared before the base class sees them; other events go on
// to TTestApp.
class TStormApp : public TTestApp {
 public:
  using TTestApp::TTestApp;
  void handleEvent(TEvent& e) override {
    if (e.what == evCommand) {
      switch (e.message.command) {
        case cmHelp:
          messageBox("\x03Не хватает %d ) скобок", mfError | mfOKButton, 7L);
          clearEvent(e);
          return;
        case cmOpen: {
          auto* d = new TFileDialog("*", "Открыть файл", "~И~мя", fdOpenButton, 100);
          executeDialog(d);
          clearEvent(e);
          return;
        }
        case cmNew: {
          auto* w = new TWindow(TRect(2, 2, 40, 14), "Новое", 4);
          w->options |= ofTileable;
          desktop->insert(w);
          clearEvent(e);
          return;
        }
      }
    }
    TTestApp::handleEvent(e);
  }
};

TEST(Storm, RandomEventsNeverBreakTheViewTree) {
  THeadlessSource src;
  TStormApp app(src);
  app.initViews();
  TView::setCommands(TCommandSet());
  for (int i = 0; i < 3; ++i) addWindow(app, TRect(i * 3, i, 40 + i * 3, 12 + i), "Окно", i + 1);
  const uint16_t keys[] = {kbF10,   kbEnter, kbEsc,      kbUp,   kbDown,   kbLeft, kbRight,
                           kbTab,   kbF1,    kbF3,       kbF6,   kbCtrlF5, kbAlt1, kbAlt2,
                           kbAlt3,  kbHome,  kbEnd,      kbPgDn, kbPgUp,   kbBack, kbDel,
                           kbSpace, kbIns,   kbShiftTab, kbAltF, kbCtrlY};
  // The fixed seed repeats the same storm on each run, so a failure can be reproduced. Adding or
  // reordering pick calls changes everything after them.
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 3000; ++i) {
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
      case 3:
        src.key(keys[pick(static_cast<int>(std::size(keys)))], 0, pick(4) == 0 ? kbShift : 0);
        break;
      case 4:
        src.text(pick(2) ? U"фа" : U"x*");
        break;
      case 5:
      case 6: {
        // x runs from -5 to 84 and y from -3 to 26, so some clicks fall outside the screen on
        // purpose.
        TPoint p{pick(90) - 5, pick(30) - 3};
        src.mouse(evMouseDown, p, 1, pick(5) == 0);
        src.mouse(evMouseMove, {p.x + pick(9) - 4, p.y + pick(5) - 2});
        src.mouse(evMouseUp, p);
        break;
      }
      case 7:
        src.command(pick(2) ? cmTile : cmCascade);
        break;
      case 8:
        src.command(cmNew);
        break;
      case 9:
        if (pick(20) == 0) {
          TPoint s{20 + pick(120), 5 + pick(40)};
          // The size changes when the script gets here, not while it is being built, and the
          // resize event follows it. The point is captured by value because it is gone by then.
          src.then([&src, s] { src.setSize(s); });
          TEvent r;
          r.what = evResize;
          src.push(r);
        } else {
          src.command(cmClose);
        }
        break;
    }
  }
  while (!src.exhausted()) app.run();  // Alt+X or a quit from the menu may end a run early
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(app.endState, cmQuit);
}

}  // namespace
