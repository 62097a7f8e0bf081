// lispedit's tools headless: the bracket check on F8, the templates, the progress messages,
// help on F1 and Ctrl+F1, running norvo (a stand-in and the real one) and the user's screen.
#include <filesystem>
#include <fstream>

#include "app/help_lookup.h"
#include "app/interpreter_run.h"
#include "app/lisp_commands.h"
#include "app/lisp_edit_window.h"
#include "app/lisp_menus.h"
#include "desktop.h"
#include "help_compiler.h"
#include "help_file.h"
#include "help_viewer.h"
#include "keys.h"
#include "lisp_app_test.h"

namespace {

// Matches the text as a substring, so a caller need not know how the row is padded. The callers
// pass src.bottomRows after the message has gone from the screen, which makes short-lived messages
// testable.
bool anyRowHas(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

// The cast gives null when no window is current or when it is of another class. The tests here use
// the result unchecked, so they call this only while an edit window is current.
TLispEditWindow* current(TLispApp& app) {
  return dynamic_cast<TLispEditWindow*>(app.currentWindow());
}

// The steps are queued first; start() then opens the file and run() plays them. In a.lsp three
// brackets open and two close, so one ) is missing. In the last case the selection 0 to 4 of "(a
// b)" is "(a b", which leaves out the closing bracket, so a balanced text is reported as lacking
// one.
TEST_F(LispAppTest, F8ReportsTheBalanceOfTheTextOrTheSelection) {
  write("a.lsp", "(defun f (x) (+ x 1)");
  write("b.lsp", "(a))");
  write("c.lsp", "(a b)");
  struct Case {
    const char* file;
    bool selectFour;
    const char* text;
    const char* title;
  } cases[] = {
      {"a.lsp", false, "Не хватает 1 ) скобок", "Ошибка"},
      {"b.lsp", false, "Не хватает 1 ( скобок", "Ошибка"},
      {"c.lsp", false, "Скобки в порядке", "Информация"},
      {"c.lsp", true, "Не хватает 1 ) скобок", "Ошибка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Rows recorded for the case before would otherwise satisfy the search for the progress
    // message in this one.
    src.bottomRows.clear();
    // The selection is set by a queued step because the window does not exist until start() has
    // opened the file.
    src.then([this, c] {
      if (c.selectFour) current(*app)->editor->core().set_selection(0, 4);
    });
    src.key(kbF8);
    src.then([this, c] {
      std::string all = screenText();
      EXPECT_NE(all.find(c.text), std::string::npos) << all;
      EXPECT_NE(all.find(c.title), std::string::npos) << all;
      EXPECT_TRUE(anyRowHas(src.bottomRows, "Идет проверка скобок"));
    });
    // The message box is still open here. Enter closes it, so that Alt+X reaches the editor and
    // ends run().
    src.key(kbEnter);
    src.key(kbAltX);
    start({c.file});
    run();
    // The text and the selection stay as they were.
    EXPECT_EQ(current(*app)->editor->core().text(), read(c.file));
    // The window is read after run() has returned, so the application has to stay alive until
    // these checks are done. Only then does reset() remove it before the next case starts another.
    EXPECT_EQ(current(*app)->editor->core().has_selection(), c.selectFour);
    app.reset();
  }
}

TEST_F(LispAppTest, TheBracketMessagesOnScreen) {
  // A start without files takes one Enter before the editor accepts commands; the tests that call
  // start({}) queue it first.
  src.key(kbEnter);
  src.command(cmNew);
  src.text(U"(a))");
  src.key(kbF8);
  // The picture is taken at this point of the script, between F8 and the Enter that closes the
  // box.
  snapLater("brackets_missing_open");
  src.key(kbEnter);
  src.key(kbAltX);
  // The typed text was not saved, so leaving asks about it, and this letter answers No.
  src.text(U"н");
  start({});
  run();
}

// The template has seven characters, so the cursor ends at 7, right behind the space, where the
// function's name is to be typed.
TEST_F(LispAppTest, AltDInsertsTheDefunTemplateAsOneUndoableStep) {
  src.key(kbAltD, 0, kbAltShift);
  src.then([this] {
    EXPECT_EQ(current(*app)->editor->core().text(), "(Defun ");
    EXPECT_EQ(current(*app)->editor->core().cursor(), 7u);
  });
  // A single undo has to empty the text. Had the template gone in character by character, most of
  // it would still be there.
  src.key(kbAltBack, 0, kbAltShift);
  src.then([this] { EXPECT_EQ(current(*app)->editor->core().text(), ""); });
  // Alt+H has no template and no other effect.
  src.key(kbAltH, 0, kbAltShift);
  src.then([this] { EXPECT_EQ(current(*app)->editor->core().text(), ""); });
  src.key(kbAltX);
  start({"new.lsp"});
  run();
}

// The selection covers "word" but not the blank after it. The template brings its own trailing
// blank, hence the two blanks in the expected "(Setq  rest".
TEST_F(LispAppTest, ATemplateReplacesTheSelection) {
  write("a.lsp", "word rest");
  src.then([this] { current(*app)->editor->core().set_selection(0, 4); });
  src.key(kbAltS, 0, kbAltShift);
  src.key(kbAltX);
  src.text(U"н");
  start({"a.lsp"});
  run();
  EXPECT_EQ(current(*app)->editor->core().text(), "(Setq  rest");
}

// The message is looked for in the recorded rows because the status line has been drawn again by
// the time run() returns. The x goes in at the start of the text, where the cursor stands after
// opening.
TEST_F(LispAppTest, F2WritesTheSaveMessageOverTheStatusLine) {
  std::string path = write("a.lsp", "(a)\n");
  src.text(U"x");
  src.key(kbF2);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  EXPECT_TRUE(anyRowHas(src.bottomRows, " Идет запись файла " + path)) << path;
  EXPECT_EQ(read("a.lsp"), "x(a)\n");
}

// The row is written at once, without the event loop, so the test calls start() but not run(). The
// marks ~ take no cell: one blank, 11 letters, a blank, 4 letters, a blank and "/x/" fill columns
// 0 to 20, which puts the highlighted "a" in column 21. Column 79 shows that the grey reaches the
// edge of the screen.
TEST_F(LispAppTest, TheProgressRowIsGreyWithRedHighlights) {
  src.key(kbEnter);
  start({});
  app->showProgressMessage(pmLoadingFile, "/x/~a~.lsp");
  const TCellGrid& g = src.screen();
  EXPECT_EQ(rowText(g, 24).find(" Загружается файл /x/a.lsp "), 0u) << rowText(g, 24);
  EXPECT_EQ(g.at(0, 24).attr, 0x70);
  EXPECT_EQ(g.at(21, 24).attr, 0x74);  // the "a" between the marks
  EXPECT_EQ(g.at(79, 24).attr, 0x70);
  // A code without a message must leave the row alone, so the earlier text is expected to be still
  // there, not a blank row.
  app->showProgressMessage(cmQuit, "");  // no message for other codes
  EXPECT_EQ(rowText(g, 24).find(" Загружается файл /x/a.lsp "), 0u) << rowText(g, 24);
}

// The topic the help window shows when the script reaches this point.
uint16_t shownTopic(TLispApp& app) {
  // When the modal view is not a help window the result is 0xFFFF. The comparison of topics then
  // fails with a readable value instead of the script crashing on a null pointer.
  auto* w = dynamic_cast<THelpWindow*>(app.modalView());
  return w ? w->viewer->topicHistory[0] : 0xFFFF;
}

TEST_F(LispAppTest, F1OpensTheTopicOfTheCurrentContext) {
  std::vector<uint16_t> topics;
  // The lambda holds references to topics and to the fixture. That works because run() plays the
  // script before this test returns.
  auto record = [&] { topics.push_back(shownTopic(*app)); };
  src.key(kbF1);  // in the editor window: topic 0
  src.then(record);
  src.then([this] {
    // Over the whole desktop, titled "Помощь", without a number.
    auto* w = dynamic_cast<THelpWindow*>(app->modalView());
    ASSERT_NE(w, nullptr);
    // Rows 1 to 23 are covered; row 0 stays with the menu bar and row 24 with the status line.
    EXPECT_EQ(w->getBounds(), TRect(0, 1, 80, 24));
    EXPECT_EQ(w->title, "Помощь");
    EXPECT_EQ(w->number, 0);
  });
  src.key(kbF1);  // in the help window: nothing more
  src.then([this] { EXPECT_TRUE(app->helpInUse); });
  // A single Esc must be enough here. If the second F1 had opened another help window, the keys
  // that follow would go to the one left open.
  src.key(kbEsc);
  src.key(kbF10);
  src.key(kbDown);
  src.key(kbDown);  // File, Open highlighted
  src.key(kbF1);
  src.then(record);
  // The first Esc closes the help window, the next two leave the submenu and the menu bar. The
  // cursor keys after the next F10 count from a closed menu.
  src.key(kbEsc);
  src.key(kbEsc);
  src.key(kbEsc);
  src.key(kbF10);
  for (int i = 0; i < 3; ++i) src.key(kbRight);
  src.key(kbDown);  // Tools, the interpreter's item
  src.key(kbF1);
  src.then(record);
  src.key(kbEsc);
  src.key(kbEsc);
  src.key(kbEsc);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  // The order is that of the three F1 presses: the editor window, File Open, then the
  // interpreter's item.
  EXPECT_EQ(topics, std::vector<uint16_t>({0, hcOpen, hcRunInterpreter}));
  EXPECT_FALSE(app->helpInUse);
  EXPECT_TRUE(anyRowHas(src.bottomRows, "Идет поиск нужной информации..."));
}

// The contexts are gathered from the real menu, so a new item without a help topic fails here.
// Each entry of the menu bar must have a submenu, since the pointer is followed unchecked.
TEST_F(LispAppTest, TheHelpFileHasATopicForEveryMenuContext) {
  THelpFile file(LISP_HELP_FILE);
  ASSERT_TRUE(file.ok()) << file.error();
  std::vector<uint16_t> contexts = {0};
  for (const TMenuItem& sub : lispMenu().items) {
    contexts.push_back(sub.helpCtx);
    for (const TMenuItem& item : sub.subMenu->items)
      if (!item.isSeparator()) contexts.push_back(item.helpCtx);
  }
  // Topic 0, the 6 submenus and their 28 items, separators not counted. The sum keeps the loop
  // from passing with an incomplete list, and has to be changed along with the menu.
  EXPECT_EQ(contexts.size(), 1u + 6u + 28u);
  for (uint16_t c : contexts) EXPECT_TRUE(file.has_topic(c)) << std::hex << c;
  // Every built-in has a topic by its name, and the index is there for Ctrl+F1.
  for (const char* name : {"car", "defun", "1+", "string<", "setq", "index"})
    EXPECT_TRUE(file.find_name(name).has_value()) << name;
}

// A topic line may give a name alone, as "1+", or a number followed by a name, as "0x10 sixteen".
// Numbers are 16 bits wide, so 99999 is beyond the largest, 65535, and has to be refused.
TEST_F(LispAppTest, ATopicNameMayStartWithADigit) {
  // "1+" used to be read as a bad context number.
  THelpCompileResult ok = compile_help({{"t", ".topic 1+\nADD1\n.topic 0x10 sixteen\nX\n"}});
  // The message after << is evaluated only when the assertion fails, so errors[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(ok.errors.empty()) << ok.errors[0];
  // The compiled bytes are handed over in memory, so compiler and reader are tested together
  // without a file on disk.
  THelpFile file(std::vector<uint8_t>(ok.bytes.begin(), ok.bytes.end()), true);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_TRUE(file.find_name("1+").has_value());
  EXPECT_EQ(file.find_name("sixteen"), std::optional<uint16_t>(0x10));
  // A word of digits alone is still a number, and one out of range an error.
  EXPECT_FALSE(compile_help({{"t", ".topic 99999\nX\n"}}).errors.empty());
}

TEST_F(LispAppTest, WithoutTheHelpFileF1SaysSo) {
  src.key(kbF1);
  src.then([this] {
    std::string all = screenText();  // the box wraps the text
    EXPECT_NE(all.find("Нельзя открыть файл"), std::string::npos) << all;
    EXPECT_NE(all.find("помощи LISPHELP.HLP"), std::string::npos) << all;
  });
  src.key(kbEnter);
  src.key(kbAltX);
  // The second argument makes this start go without the help file that the other tests have.
  start({"a.lsp"}, false);
  run();
}

TEST_F(LispAppTest, TheHelpFileInTheCurrentDirectoryComesFirstInAnyCase) {
  std::filesystem::copy_file(LISP_HELP_FILE, dir / "lisphelp.hlp");
  // The name comes back as it is spelt on disk, in small letters, not in the spelling the program
  // looks for.
  EXPECT_EQ(findHelpFile(dir.string(), "", ""), (dir / "lisphelp.hlp").string());
  std::filesystem::path prog = dir / "prefix" / "bin";
  std::filesystem::create_directories(prog);
  std::filesystem::create_directories(dir / "prefix" / "share" / "lispedit");
  std::filesystem::copy_file(LISP_HELP_FILE, dir / "prefix/share/lispedit/LISPHELP.HLP");
  // The current directory, bin, has no help file. It is found from the program's directory
  // instead, one level up and then down into share/lispedit.
  EXPECT_EQ(findHelpFile(prog.string(), prog.string(), ""),
            (dir / "prefix/share/lispedit/LISPHELP.HLP").string());
  // The same bin is now only the current directory. The neighbouring share is not tried from
  // there, and the last argument names a directory that does not exist, so the result is empty.
  EXPECT_EQ(findHelpFile(prog.string(), "", "/nowhere"), "");
}

// Offset 3 lies inside "defun", which has a topic. Offset 7 is the "f" behind it, which has none,
// and the index opens instead.
TEST_F(LispAppTest, CtrlF1OpensTheTopicOfTheWordUnderTheCursor) {
  write("a.lsp", "(defun f (x) (mapcar #'car x))");
  std::vector<std::string> firstLines;
  auto record = [&] {
    auto* w = dynamic_cast<THelpWindow*>(app->modalView());
    firstLines.push_back(w ? w->viewer->topic().line(0) : "none");
  };
  src.then([this] { current(*app)->editor->core().set_cursor(3, false); });  // in "defun"
  src.key(kbCtrlF1);
  src.then(record);
  src.key(kbEsc);
  src.then([this] { current(*app)->editor->core().set_cursor(7, false); });  // "f": no topic
  src.key(kbCtrlF1);
  src.then(record);
  src.key(kbEsc);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  // The size is asserted first, since the checks below index both entries.
  ASSERT_EQ(firstLines.size(), 2u);
  EXPECT_NE(firstLines[0].find("DEFUN"), std::string::npos) << firstLines[0];
  EXPECT_NE(firstLines[1].find("Указатель"), std::string::npos) << firstLines[1];
}

// A position belongs to the word it is in or directly behind. So 5, the blank after "setq", still
// gives "setq", and 14, the bracket after "a-b", gives "a-b". Position 0 is in front of a word and
// gives nothing, as does 15, which has a bracket before it. Position 18 is the end of the text.
TEST_F(LispAppTest, TheLispWordAroundAPosition) {
  std::string t = "(setq *x* 'a-b) ;c";
  // The text is read through this function and its length is passed separately, so lispWordAt
  // needs no string of the whole text.
  auto at = [&](size_t p) { return t[p]; };
  struct Case {
    size_t pos;
    const char* word;
  } cases[] = {{0, ""},     {1, "setq"}, {5, "setq"}, {6, "*x*"}, {11, "a-b"},
               {14, "a-b"}, {15, ""},    {17, "c"},   {18, "c"}};
  for (const Case& c : cases) EXPECT_EQ(lispWordAt(at, t.size(), c.pos), c.word) << c.pos;
}

// Backslashes become slashes only up to the first dot. In "C:\\WORK.V1\\SUB\\A.LSP" that dot is in
// the directory name, so just the first one changes. A title without a dot comes back as it was,
// "dir\\" included.
TEST_F(LispAppTest, TheInterpreterArgument) {
  struct Case {
    const char* title;
    const char* arg;
  } cases[] = {
      {"C:\\LISP\\TEST.LSP", "C:/LISP/TEST.LSP"},
      {"C:\\WORK.V1\\SUB\\A.LSP", "C:/WORK.V1\\SUB\\A.LSP"},
      {"/home/u/a.lsp", "/home/u/a.lsp"},
      {"dir\\", "dir\\"},
      {"Без имени", "Без имени"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(interpreterArgument(c.title), c.arg) << c.title;
  // A long path goes whole (it used to be cut at 255 bytes, which named another file).
  std::string longPath = "/" + std::string(300, 'a') + "/b.lsp";
  EXPECT_EQ(interpreterArgument(longPath), longPath);
}

TEST_F(LispAppTest, CtrlF9SavesThenRunsNorvoOnTheFullName) {
  // The script writes its arguments one to a line, so args.txt shows both how many there were and
  // what they were. The exit status of 3 is there for the check of lastRunError below.
  fakeNorvo("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\nexit 3\n");
  std::string path = write("a.lsp", "(a)\n");
  src.text(U"x");
  src.key(kbCtrlF9);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  EXPECT_EQ(src.children, 1);
  EXPECT_EQ(read("args.txt"), path + "\n");
  EXPECT_EQ(read("a.lsp"), "x(a)\n");  // saved first
  EXPECT_EQ(app->lastRunError, 0);     // its exit status is not looked at
  EXPECT_TRUE(app->interpreterRan);
}

// The script writes the number of its arguments. An empty string passed as a name would give 1
// here instead of 0.
TEST_F(LispAppTest, CtrlF9WithoutAWindowRunsNorvoWithoutArguments) {
  fakeNorvo("#!/bin/sh\necho \"$#\" > args.txt\n");
  src.key(kbEnter);
  src.key(kbCtrlF9);
  src.key(kbAltX);
  start({});
  run();
  EXPECT_EQ(read("args.txt"), "0\n");
}

// Esc leaves the text without a name, yet norvo is started, and it gets the window's title as its
// argument. The text is still modified afterwards, so the last letter answers No when leaving.
TEST_F(LispAppTest, AnUntitledWindowAsksForANameAndRunsEvenWhenCancelled) {
  fakeNorvo("#!/bin/sh\necho \"$1\" > args.txt\n");
  src.key(kbEnter);
  src.command(cmNew);
  src.text(U"(x)");
  src.key(kbCtrlF9);
  src.then([this] { EXPECT_NE(screenText().find("Сохранить файл с именем"), std::string::npos); });
  src.key(kbEsc);
  src.key(kbAltX);
  src.text(U"н");
  start({});
  run();
  EXPECT_EQ(read("args.txt"), "Без имени\n");
}

TEST_F(LispAppTest, StartFailuresAreReportedByTheirMessage) {
  struct Case {
    const char* script;  // nullptr: no norvo at all
    const char* message;
  } cases[] = {
      {"(print 1)\n", "Ошибка в формате"},  // executable, but no program format
      {nullptr, "Файл не найден"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Removing a file that is not there is no error, so this also works in the first case. In the
    // second it takes away the script left by the first.
    std::filesystem::remove(bin / "norvo");
    if (c.script) fakeNorvo(c.script);
    // A copy is kept because setenv may invalidate the pointer that getenv returned. An unset PATH
    // is taken as empty, since a string cannot be built from null.
    std::string saved = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);  // no other norvo
    src.key(kbCtrlF9);
    src.then([this, c] {
      EXPECT_NE(screenText().find(c.message), std::string::npos) << screenText();
      EXPECT_NE(screenText().find("Ошибка"), std::string::npos);
    });
    src.key(kbEnter);
    src.key(kbAltX);
    start({"a.lsp"});
    run();
    // The variable belongs to the whole test process, so it is put back before the next case and
    // the tests that follow.
    setenv("PATH", saved.c_str(), 1);
    app.reset();
  }
  // These codes are hard to provoke by a real start, so the mapping is called directly. EACCES
  // shares its text with a missing file, and 0, no error, gives an empty text.
  EXPECT_EQ(startFailureMessage(ENOMEM), "Нет необходимой памяти");
  EXPECT_EQ(startFailureMessage(EIO), "Ошибка в оборудовании");
  EXPECT_EQ(startFailureMessage(EACCES), "Файл не найден");
  EXPECT_EQ(startFailureMessage(0), "");
}

TEST_F(LispAppTest, NorvoIsFoundBesideTheProgramFirstThenOnThePath) {
  std::filesystem::create_directory(dir / "p1");
  std::filesystem::create_directory(dir / "p2");
  for (const char* d : {"p2"}) {
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before its permissions are set.
    std::ofstream(dir / d / "norvo") << "#!/bin/sh\n";
    std::filesystem::permissions(dir / d / "norvo", std::filesystem::perms::owner_all);
  }
  // This file gets no execute permission. The search has to pass over it and go on to p2, although
  // p1 comes first in the path.
  std::ofstream(dir / "p1" / "norvo") << "not executable";
  int error = 0;
  std::string path = (dir / "p1").string() + ":" + (dir / "p2").string();
  EXPECT_EQ(findInterpreter("", path, error), (dir / "p2" / "norvo").string());
  fakeNorvo("#!/bin/sh\n");
  // The program's own directory wins even though the path also leads to a usable norvo.
  EXPECT_EQ(findInterpreter(bin.string(), path, error), (bin / "norvo").string());
  EXPECT_EQ(findInterpreter("", (dir / "nothing").string(), error), "");
  EXPECT_EQ(error, ENOENT);
}

// The script names out.txt without a directory, so it lands in the directory norvo was started in.
// Closing the file gets the 42 written, and (exit) ends the interpreter so that the editor can go
// on to Alt+X.
TEST_F(LispAppTest, TheRealNorvoRunsTheFileAndTheEditorComesBack) {
  std::filesystem::copy_file(NORVO_PROGRAM, bin / "norvo");
  write("a.lsp",
        "(setq f (open \"out.txt\" :direction :output))\n(princ (+ 40 2) f)\n"
        "(close f)\n(exit)\n");
  src.key(kbCtrlF9);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  EXPECT_EQ(app->lastRunError, 0);
  EXPECT_EQ(read("out.txt"), "42");
}

// The file a.lsp is not written first, so the editor starts with an empty text. A key that slipped
// through from the user's screen as a character would show in the last check.
TEST_F(LispAppTest, AltF5ShowsTheUserScreenAndTheKeyGoesNowhere) {
  src.key(kbAltF5);
  src.key(kbAltX);
  start({"a.lsp"});
  run();
  EXPECT_EQ(src.userScreens, 1);
  EXPECT_EQ(current(*app)->editor->core().text(), "");
}

}  // namespace
