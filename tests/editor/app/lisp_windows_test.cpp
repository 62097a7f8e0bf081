// lispedit's windows headless: numbering and placement, Close All, the clipboard, command
// enabling at idle, the command-line arguments, and the questions about modified texts.
#include <filesystem>

#include "app/command_line.h"
#include "app/lisp_commands.h"
#include "app/lisp_edit_window.h"
#include "desktop.h"
#include "dialog.h"
#include "file_dialog.h"
#include "keys.h"
#include "lisp_app_test.h"

namespace {

// Hidden windows are left out, so the clipboard window does not count while it is closed. The
// order is that of the desktop's list.
std::vector<TLispEditWindow*> visibleWindows(TLispApp& app) {
  std::vector<TLispEditWindow*> out;
  for (TView* v : app.desktop->windows())
    if (v->getState(sfVisible)) out.push_back(dynamic_cast<TLispEditWindow*>(v));
  return out;
}

// The desktop has 23 rows. Each further window moves its upper left corner one column and one row
// inwards and keeps the lower right corner at 80, 23. Numbers start at 1, and the lowest free one
// is taken.
TEST_F(LispAppTest, WindowsAreNumberedAndPlacedOneStepInside) {
  src.key(kbEnter);
  start({});
  auto* a = app->openEditorWindow("", false, true);
  auto* b = app->openEditorWindow("", false, true);
  auto* c = app->openEditorWindow("", false, true);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->number, 1);
  EXPECT_EQ(b->number, 2);
  EXPECT_EQ(c->number, 3);
  EXPECT_EQ(a->getBounds(), TRect(0, 0, 80, 23));
  EXPECT_EQ(b->getBounds(), TRect(1, 1, 80, 23));
  EXPECT_EQ(c->getBounds(), TRect(2, 2, 80, 23));
  // Closing 2 frees its number for the next window.
  b->close();
  // Closing leaves the destruction of the window pending. The event loop is not running here, so
  // the test has it carried out before asking for the next number.
  TView::flushDestroyed();
  auto* d = app->openEditorWindow("", false, true);
  EXPECT_EQ(d->number, 2);
  app->closeAllWindows();
  EXPECT_TRUE(visibleWindows(*app).empty());
  EXPECT_FALSE(TView::commandEnabled(cmCloseAll));
  auto* e = app->openEditorWindow("", false, true);
  // With the windows gone, numbering starts again from the beginning, and opening one makes Close
  // All available once more.
  EXPECT_EQ(e->number, 1);
  EXPECT_TRUE(TView::commandEnabled(cmCloseAll));
}

// The step inwards would make the new window smaller by one each way. From 16 by 6 that is not
// possible, so the same bounds are used again; from 17 by 7 the result is exactly 16 by 6.
TEST_F(LispAppTest, ANarrowOrLowWindowGivesItsSuccessorTheSameEdge) {
  src.key(kbEnter);
  start({});
  auto* a = app->openEditorWindow("", false, true);
  a->locate(TRect(10, 5, 26, 11));  // 16 wide, 6 high: the smallest window
  auto* b = app->openEditorWindow("", false, true);
  EXPECT_EQ(b->getBounds(), TRect(10, 5, 26, 11));
  a->locate(TRect(10, 5, 27, 12));
  // The new window takes its place from the current one. Without this, b would still be current
  // and c would repeat its bounds.
  a->select();
  auto* c = app->openEditorWindow("", false, true);
  EXPECT_EQ(c->getBounds(), TRect(11, 6, 27, 12));
}

TEST_F(LispAppTest, NumbersRunOutAt254) {
  src.key(kbEnter);
  start({});
  // The numbers 1 to 253 are marked as taken without opening that many windows. The first real
  // window then gets 254, and the next one gets 254 again, because numbering goes no further.
  for (int n = 1; n <= 253; ++n) app->windowNumbers.set(static_cast<size_t>(n));
  auto* a = app->openEditorWindow("", false, true);
  auto* b = app->openEditorWindow("", false, true);
  EXPECT_EQ(a->number, 254);
  EXPECT_EQ(b->number, 254);
}

TEST_F(LispAppTest, AFileThatCannotBeReadOpensNoWindowAndTakesNoNumber) {
  std::filesystem::create_directory(dir / "adir");
  // The error box appears while start() opens its arguments, so the Enter is used there and run()
  // is not needed.
  src.key(kbEnter);  // the read error
  start({"adir"});
  EXPECT_TRUE(visibleWindows(*app).empty());
  // The number must still be free after the failure, or the first window that does open would be
  // number 2.
  EXPECT_FALSE(app->windowNumbers.test(1));
}

// The arguments are handled in order inside start(), which also plays the queued steps: the two
// file dialogs come up one after the other, and each is recorded and then cancelled. For "sub/"
// the dialog shows the pattern "*.lsp", for "*.l?p" the pattern as given. Only test.lsp and
// missing.lsp end up in windows.
TEST_F(LispAppTest, CommandLineArguments) {
  write("test.lsp", "(a)\n");
  std::filesystem::create_directory(dir / "sub");
  write("sub/x.lsp", "(x)\n");
  std::vector<std::string> wildcards;
  auto fileDialog = [&] {
    auto* d = dynamic_cast<TFileDialog*>(app->modalView());
    wildcards.push_back(d ? d->wildCard() : "none");
  };
  src.then(fileDialog);
  src.key(kbEsc);
  src.then(fileDialog);
  src.key(kbEsc);
  start({"test.lsp", "sub/", "*.l?p", "missing.lsp"});
  EXPECT_EQ(wildcards, std::vector<std::string>({"*.lsp", "*.l?p"}));
  auto ws = visibleWindows(*app);
  ASSERT_EQ(ws.size(), 2u);
  EXPECT_EQ(ws[0]->editor->fileName, (dir / "test.lsp").string());
  EXPECT_EQ(ws[0]->number, 1);
  EXPECT_EQ(ws[0]->editor->core().text(), "(a)\n");
  // A missing file is a new, empty text of that name.
  EXPECT_EQ(ws[1]->editor->fileName, (dir / "missing.lsp").string());
  EXPECT_EQ(ws[1]->editor->core().text(), "");
}

// A plain name is made absolute against the given directory: from /home/u, "../../a/./b.lsp"
// climbs to the root and gives "/a/b.lsp". A closing slash or a wildcard asks for a dialog, and
// such a name stays relative. A backslash is an ordinary character of the name.
TEST_F(LispAppTest, OpenRequests) {
  struct Case {
    const char* arg;
    bool dialog;
    const char* name;
  } cases[] = {
      {"test.lsp", false, "/home/u/test.lsp"},
      {"../../a/./b.lsp", false, "/a/b.lsp"},
      {"/abs/x.lsp", false, "/abs/x.lsp"},
      {"lisp/", true, "lisp/*.lsp"},
      {"*.l?p", true, "*.l?p"},
      {"/d/*.lsp", true, "/d/*.lsp"},
      {"a\\b.lsp", false, "/home/u/a\\b.lsp"},
  };
  for (const Case& c : cases) {
    TOpenRequest r = openRequest(c.arg, "/home/u");
    EXPECT_EQ(r.dialog, c.dialog) << c.arg;
    EXPECT_EQ(r.name, c.name) << c.arg;
  }
  // A long name is kept whole: cut, it would name another file.
  std::string longName = std::string(120, 'n') + ".lsp";
  EXPECT_EQ(openRequest(longName, "/home/u").name, "/home/u/" + longName);
}

// An option is recognised after a file name too. The argument "--" ends the options and is itself
// dropped, so "-b.lsp" and even "--help" behind it are files.
TEST_F(LispAppTest, CommandLineOptions) {
  EXPECT_EQ(parseCommandLine({"--help"}).action, TCommandLine::help);
  EXPECT_EQ(parseCommandLine({"a.lsp", "--version"}).action, TCommandLine::version);
  EXPECT_EQ(parseCommandLine({"-x"}).action, TCommandLine::bad_option);
  TCommandLine files = parseCommandLine({"a.lsp", "--", "-b.lsp", "--help"});
  EXPECT_EQ(files.action, TCommandLine::run);
  EXPECT_EQ(files.files, std::vector<std::string>({"a.lsp", "-b.lsp", "--help"}));
  EXPECT_EQ(startUpLine(), "Текстовый Редактор Лиспа Версия 1.1, 1996 г. автор: команда norvo");
}

TEST_F(LispAppTest, WindowCommandsAreEnabledOnlyWithAWindow) {
  src.key(kbEnter);
  // The commands are switched on and off at idle, so an idle step has to pass before their state
  // is checked, here and again after the new window.
  src.idle();
  src.then([] {
    for (uint16_t c : {cmSaveAll, cmCloseAll, cmCheckBrackets, cmTile, cmCascade, cmSave, cmCut})
      EXPECT_FALSE(TView::commandEnabled(c)) << c;
  });
  src.key(kbF8);  // disabled: nothing happens
  // With no dialog open the application is itself the modal view. A message box from F8 would be
  // found here instead.
  src.then([this] { EXPECT_EQ(app->modalView(), app.get()); });
  src.command(cmNew);
  src.idle();
  src.then([] {
    for (uint16_t c : {cmSaveAll, cmCloseAll, cmCheckBrackets, cmTile, cmCascade, cmSave})
      EXPECT_TRUE(TView::commandEnabled(c)) << c;
  });
  src.key(kbAltX);
  start({});
  run();
}

// This window outlives closing: it is only hidden, so the pointer is still good after
// closeAllWindows(). It has the number 0 and so takes none away from the texts.
TEST_F(LispAppTest, TheClipboardWindowShowsAndOnlyHidesOnClose) {
  src.key(kbEnter);
  start({});
  ASSERT_NE(app->clipboardWindow, nullptr);
  EXPECT_FALSE(app->clipboardWindow->getState(sfVisible));
  EXPECT_EQ(app->clipboardWindow->number, 0);
  EXPECT_EQ(app->clipboardWindow->getTitle(80), "Буфер");
  app->showClipboard();
  EXPECT_TRUE(app->clipboardWindow->getState(sfVisible));
  EXPECT_EQ(app->currentWindow(), app->clipboardWindow);
  app->closeAllWindows();
  EXPECT_FALSE(app->clipboardWindow->getState(sfVisible));
  EXPECT_EQ(app->currentWindow(), nullptr);
}

// The same question is answered twice. Cancel has to leave both the window and its modified state
// as they were, or the second Alt+F3 would close without asking.
TEST_F(LispAppTest, ClosingAModifiedWindowAsksWithItsFullName) {
  write("A.LSP", "(a)\n");
  src.text(U"x");
  src.key(kbAltF3);
  src.then([this] {
    // The box wraps the long name; its end and the question show.
    std::string all = screenText();
    EXPECT_NE(all.find("A.LSP был"), std::string::npos) << all;
    EXPECT_NE(all.find("изменен. Записать?"), std::string::npos) << all;
  });
  src.key(kbEsc);  // Cancel: the window stays
  src.then([this] { EXPECT_EQ(visibleWindows(*app).size(), 1u); });
  src.key(kbAltF3);
  src.text(U"н");  // No: closed without saving
  src.then([this] { EXPECT_TRUE(visibleWindows(*app).empty()); });
  src.key(kbAltX);
  start({"A.LSP"});
  run();
  // The typed x was dropped with the window, so the file must be as it was written.
  EXPECT_EQ(read("A.LSP"), "(a)\n");
}

TEST_F(LispAppTest, ExitAsksAboutAModifiedTextAndCancelKeepsTheEditor) {
  write("a.lsp", "(a)\n");
  src.text(U"x");
  src.key(kbAltX);
  src.then([this] { EXPECT_NE(screenText().find("a.lsp был"), std::string::npos); });
  src.key(kbEsc);  // Cancel: still running
  src.then([this] { EXPECT_EQ(app->modalView(), app.get()); });
  src.key(kbAltX);
  src.text(U"д");  // Yes: saved, then the program ends
  start({"a.lsp"});
  run();
  // The new text is in the file and the former one in a backup, whose extension takes the place of
  // .lsp.
  EXPECT_EQ(read("a.lsp"), "x(a)\n");
  EXPECT_EQ(read("a.BAK"), "(a)\n");
}

TEST_F(LispAppTest, ExitAsksAboutAModifiedUntitledText) {
  src.key(kbEnter);
  src.command(cmNew);
  src.text(U"y");
  src.key(kbAltX);
  src.then(
      [this] { EXPECT_NE(screenText().find("Сохранить файл без имени?"), std::string::npos); });
  src.text(U"н");
  start({});
  run();
  // After run() has returned there is no modal view left, which shows that the answer No let the
  // program end.
  EXPECT_EQ(app->modalView(), nullptr);
}

// The new window is in front and empty, so it closes first and without a question. The next one,
// a.lsp, holds the typed x and asks; Esc keeps it, and one window is left.
TEST_F(LispAppTest, CloseAllStopsAtAWindowWhoseUserCancels) {
  write("a.lsp", "(a)\n");
  src.text(U"x");
  src.command(cmNew);
  src.command(cmCloseAll);
  src.key(kbEsc);  // nothing asked for the empty new window; Cancel for a.lsp
  src.then([this] { EXPECT_EQ(visibleWindows(*app).size(), 1u); });
  src.key(kbAltX);
  // The text of a.lsp is still modified after the cancelled closing, so leaving asks again.
  src.text(U"н");
  start({"a.lsp"});
  run();
}

// The file opened last is current, so "1" goes to b.lsp, and after F6 "2" goes to a.lsp. No answer
// is queued behind Alt+X, since with both texts saved there is nothing to ask about.
TEST_F(LispAppTest, SaveAllWritesEveryModifiedText) {
  write("a.lsp", "(a)\n");
  write("b.lsp", "(b)\n");
  src.text(U"1");
  src.key(kbF6);
  src.text(U"2");
  src.command(cmSaveAll);
  src.key(kbAltX);
  start({"a.lsp", "b.lsp"});
  run();
  EXPECT_EQ(read("a.lsp") + read("b.lsp"), "2(a)\n1(b)\n");
}

}  // namespace
