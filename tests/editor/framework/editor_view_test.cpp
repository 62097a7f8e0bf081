// The editor views headless: golden screens of an edit window, every key group sent through the
// event loop, selection by keys and mouse, the clipboard and command enabling, a bracketed
// paste, find and replace through the dialog routine, and saving with its failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop.h"
#include "editor.h"
#include "editor_dialogs.h"
#include "golden.h"
#include "keys.h"
#include "program.h"

namespace fs = std::filesystem;

namespace {

// Every question the editor asks, with the answers a test scripted.
struct DialogLog {
  // Grows over the whole test in the order of the questions, those answered by the default
  // cmCancel included.
  std::vector<int> kinds;
  std::vector<TPoint> promptAt;
  std::vector<uint16_t> answers;  // taken in order; cmCancel once used up
  TFindDialogRec find;
  TReplaceDialogRec replace;
  std::string saveAsName;

  // Stands in for the dialogs: notes the question, fills in what the user would have entered, then
  // hands out the next answer. The type behind info depends on kind: a find or replace record, a
  // string for edSaveAs, a point for edReplacePrompt. For other kinds info is not touched. The
  // entries are filled in even when the answer is cmCancel.
  uint16_t operator()(int kind, void* info) {
    kinds.push_back(kind);
    if (kind == edFind) *static_cast<TFindDialogRec*>(info) = find;
    if (kind == edReplace) *static_cast<TReplaceDialogRec*>(info) = replace;
    if (kind == edSaveAs) *static_cast<std::string*>(info) = saveAsName;
    if (kind == edReplacePrompt) promptAt.push_back(*static_cast<const TPoint*>(info));
    if (answers.empty()) return cmCancel;
    uint16_t a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

struct EditorViewTest : ::testing::Test {
  // Declared before app, which is built with a reference to it; members are constructed in this
  // order.
  THeadlessSource src;
  TApplication app{src};
  TEditWindow* clipWindow = nullptr;
  TEditWindow* window = nullptr;
  DialogLog log;

  // Enabled commands, editor flags, search strings, the dialog hook and the clipboard are static
  // and outlive a test, so each test sets them afresh before opening a window.
  void SetUp() override {
    app.initViews();
    TView::setCommands(TCommandSet());
    TEditor::editorFlags = efBackupFiles | efPromptOnReplace;
    TEditor::findStr.clear();
    TEditor::replaceStr.clear();
    TEditor::editorDialog = [this](int k, void* i) { return log(k, i); };
    clipWindow = new TEditWindow(TRect(0, 0, 40, 10), "", wnNoNumber);
    // The clipboard is an ordinary edit window, hidden before it is inserted so that it stays out
    // of the golden screens while tests can still read its text.
    clipWindow->hide();
    app.desktop->insert(clipWindow);
    TEditor::setClipboard(clipWindow->editor);
  }
  // The hook set above captures this fixture, so it has to be replaced before the fixture is
  // destroyed.
  void TearDown() override { TEditor::editorDialog = defEditorDialog; }

  // Opens an untitled window and loads the text straight into the core. That goes round the view,
  // hence the update() once the window is in the desktop. The window member, and so core(), refers
  // to the window opened last.
  TEditWindow* open(const std::string& text, TRect r = TRect(0, 0, 40, 12)) {
    window = new TEditWindow(r, "", 1);
    window->editor->core().load(std::vector<char>(text.begin(), text.end()));
    app.desktop->insert(window);
    window->editor->update();
    return window;
  }
  TEditorCore& core() { return window->editor->core(); }
  void run() { app.run(); }
};

TEST_F(EditorViewTest, GoldenWindowWithTabsCyrillicSelectionAndIndicator) {
  open("(defun square (x)\n\t(* x x))\nПривет, мир\n");
  // "(defun " is 7 bytes long, so 7 to 13 selects "square".
  core().set_selection(7, 13);
  window->editor->update();
  app.redraw();
  std::string diff = compareGolden("editor_window", dumpScreen(app.screen(), TRect(0, 1, 40, 13)));
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST_F(EditorViewTest, GoldenCodePage866TextWithControlBytes) {
  // Not UTF-8, so shown in code page 866: control bytes as the PC's glyphs, a lone CR as one,
  // the CR of a CR LF line end hidden.
  open("\x8F\xE0\xA8\xA2\xA5\xE2 \xB0\xB1\xB2\xDB\r\n\x01\x02\x1B\x7F\rx\t|\n\xF0\xF1\xFC");
  app.redraw();
  // Screen rows 1 to 5: the top frame, the three lines of text and one empty row below them.
  std::string diff = compareGolden("editor_cp866", dumpScreen(app.screen(), TRect(0, 1, 40, 6)));
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST_F(EditorViewTest, ASelectedLineEndScrolledOffToTheLeftIsNotDrawn) {
  // The selected line end of a short line used to be drawn in the first column whatever the
  // horizontal scroll.
  open("ab\n" + std::string(100, 'x') + "\n");
  core().set_selection(0, core().buffer().size());
  core().scroll_to(0, 50);
  window->editor->drawView();
  app.redraw();
  // Row 4 is the empty line after the final newline, where the selection ends, so its colour is
  // the unselected one.
  uint8_t normal = app.screen().at(1, 4).attr;  // below the text
  // With 50 columns scrolled off, "ab" and its line end in column 2 are all to the left of the
  // view.
  EXPECT_EQ(app.screen().at(1, 2).attr, normal);
  EXPECT_NE(app.screen().at(1, 3).attr, normal);  // the long line, selected
  core().scroll_to(0, 0);
  app.redraw();
  // Screen column 3 is text column 2, behind one column of frame.
  EXPECT_NE(app.screen().at(3, 2).attr, normal);  // now the line end shows after "ab"
  EXPECT_EQ(app.screen().at(4, 2).attr, normal);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(EditorViewTest, RunningOutOfMemoryReportsAndLeavesTheTextAsItWas) {
  // In a child whose address space is capped just above what it uses, a paste too big for the
  // gap to grow into must give the out-of-memory report and leave the text alone.
  open("(defun f (x) x)\n");
  TEvent paste;
  paste.what = evPaste;
  // Built before the limit is worked out, so these 96 MB already count as used; the 48 MB of
  // headroom then cannot hold a second copy in the gap.
  paste.paste.assign(size_t{96} << 20, 'x');
  // The limit is set in the child only, so the memory of the test program itself stays uncapped.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    // The first field of statm is the total size of the address space in pages, the quantity
    // RLIMIT_AS limits.
    statm >> pages;
    limit.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + (size_t{48} << 20);
    setrlimit(RLIMIT_AS, &limit);
    window->editor->handleEvent(paste);
    bool reported = log.kinds == std::vector<int>{edOutOfMemory};
    bool unchanged = core().text() == "(defun f (x) x)\n";
    // _exit ends the child at once, without teardown or exit handlers. A failed expectation in the
    // child would not reach the parent, so the verdict travels in the exit status.
    _exit(reported && unchanged ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif

TEST_F(EditorViewTest, TheIndicatorShowsLineColumnAndTheModifiedMark) {
  open("abc\ndef\n");
  src.key(kbDown);
  src.key(kbRight);
  // Callbacks queued with then() run in turn with the keys, so this one sees the screen between
  // the move and the typing. Row 12 is the bottom frame of a window 12 rows high that starts on
  // row 1. Line and column count from 1.
  src.then([&] { EXPECT_EQ(rowText(app.screen(), 12, 0, 12), "╚══ 2:2 ════"); });
  src.text(U"x");
  src.then([&] { EXPECT_EQ(rowText(app.screen(), 12, 0, 12), "╚═* 2:3 ════"); });
  run();
}

// One row of the key table: start text and cursor, keys, and what they must leave. An empty text
// stands for the base text, and a null result means the text must not change. Cursors are byte
// offsets.
struct KeyCase {
  const char* name;
  const char* text;
  size_t cursor;
  // Codes below 0x80 are plain characters, which the loop gives a scan code; kbUnicode stands for
  // the letter ж.
  std::vector<std::pair<uint16_t, uint8_t>> keys;  // key code and shift state
  const char* result;
  size_t resultCursor;
};

TEST_F(EditorViewTest, KeyGroupsThroughTheEventLoop) {
  // The lines begin at offsets 0, 8 and 16, the newlines are at 7 and 15, and the text ends at 20.
  // The first case, for example, goes 0, 8, 9, 10, then up to 2 and left to 1.
  const std::string base = "one two\n  three\nfour";
  const KeyCase cases[] = {
      {"Ctrl+S/D/E/X",
       "",
       0,
       {{kbCtrlX, 0}, {kbCtrlD, 0}, {kbCtrlD, 0}, {kbCtrlE, 0}, {kbCtrlS, 0}},
       nullptr,
       1},
      {"Ctrl+A/F", "", 3, {{kbCtrlF, 0}, {kbCtrlF, 0}, {kbCtrlA, 0}}, nullptr, 4},
      {"Ctrl+G and Del", "", 0, {{kbCtrlG, 0}, {kbDel, 0}}, "e two\n  three\nfour", 0},
      {"Ctrl+H and Backspace", "", 3, {{kbCtrlH, 0}, {kbBack, 0}}, "o two\n  three\nfour", 1},
      {"Ctrl+T", "", 0, {{kbCtrlT, 0}}, "two\n  three\nfour", 0},
      {"Ctrl+Y", "", 9, {{kbCtrlY, 0}}, "one two\nfour", 8},
      {"Ctrl+Q Y and Ctrl+Q H",
       "",
       11,
       {{kbCtrlQ, 0}, {kbCtrlY, 0}, {kbCtrlQ, 0}, {'h', 0}},
       "one two\n\nfour",
       8},
      {"Ctrl+Q S/D", "", 10, {{kbCtrlQ, 0}, {'d', 0}}, nullptr, 15},
      {"Ctrl+Q R/C", "", 10, {{kbCtrlQ, 0}, {'c', 0}}, nullptr, 20},
      {"Ctrl+Q R", "", 10, {{kbCtrlQ, 0}, {'R', 0}}, nullptr, 0},
      {"Home End", "", 10, {{kbHome, 0}}, nullptr, 8},
      {"Ctrl+PgDn", "", 0, {{kbCtrlPgDn, 0}}, nullptr, 20},
      {"Ctrl+End window bottom", "", 0, {{kbCtrlEnd, 0}}, nullptr, 16},
      {"Enter auto-indents", "", 15, {{kbEnter, 0}}, "one two\n  three\n  \nfour", 18},
      {"Ctrl+O turns auto-indent off",
       "",
       15,
       {{kbCtrlO, 0}, {kbEnter, 0}},
       "one two\n  three\n\nfour",
       16},
      {"Ins overwrites", "", 0, {{kbIns, 0}, {'X', 0}}, "Xne two\n  three\nfour", 1},
      {"Ctrl+V overwrites",
       "",
       0,
       {{kbCtrlV, 0}, {'X', 0}, {kbCtrlV, 0}, {'Y', 0}},
       "XYne two\n  three\nfour",
       2},
      {"Tab", "", 0, {{kbTab, 0}}, "\tone two\n  three\nfour", 1},
      {"Ctrl+U undoes", "", 0, {{'a', 0}, {'b', 0}, {kbCtrlU, 0}}, "one two\n  three\nfour", 0},
      {"Alt+Backspace undoes, Ctrl+K U redoes",
       "",
       0,
       {{kbCtrlY, 0}, {kbAltBack, 0}, {kbCtrlK, 0}, {'u', 0}},
       "  three\nfour",
       0},
      {"Shift+Right selects, typing replaces",
       "",
       0,
       {{kbRight, kbShift}, {kbRight, kbShift}, {'Z', 0}},
       "Ze two\n  three\nfour",
       1},
      {"Ctrl+K B/K then Ctrl+K Y",
       "",
       4,
       {{kbCtrlK, 0}, {'b', 0}, {kbEnd, 0}, {kbCtrlK, 0}, {'k', 0}, {kbCtrlK, 0}, {'y', 0}},
       "one \n  three\nfour",
       4},
      {"Ctrl+K C copies the block",
       "",
       0,
       {{kbCtrlK, 0},
        {'b', 0},
        {kbRight, 0},
        {kbRight, 0},
        {kbRight, 0},
        {kbCtrlK, 0},
        {'k', 0},
        {kbCtrlPgDn, 0},
        {kbCtrlK, 0},
        {'c', 0}},
       "one two\n  three\nfourone",
       23},
      {"Ctrl+K V moves the block",
       "",
       0,
       {{kbCtrlK, 0},
        {'b', 0},
        {kbCtrlRight, 0},
        {kbCtrlK, 0},
        {'k', 0},
        {kbCtrlPgDn, 0},
        {kbCtrlK, 0},
        {'v', 0}},
       "two\n  three\nfourone ",
       20},
      {"Ctrl+K H hides",
       "",
       0,
       {{kbRight, kbShift}, {kbCtrlK, 0}, {'h', 0}, {'q', 0}},
       "oqne two\n  three\nfour",
       2},
      {"Cyrillic typed", "", 0, {{kbUnicode, 0}}, "жone two\n  three\nfour", 2},
  };
  for (const KeyCase& c : cases) {
    std::string text = c.text[0] ? c.text : base;
    // A new window for each case, so overwrite mode or auto-indent switched in one case does not
    // carry over to the next.
    open(text);
    core().set_cursor(c.cursor, false);
    for (auto [key, shift] : c.keys) {
      if (key == kbUnicode) {
        src.key(kbUnicode, U'ж');
      } else if (key < 0x80) {
        // Builds the key as a PC keyboard reports it, scan code in the high byte and character in
        // the low one. Letters after Ctrl+K and Ctrl+Q come this way too.
        src.key(static_cast<uint16_t>(scan_code_of(static_cast<char>(key)) << 8 | key),
                static_cast<char32_t>(key), shift);
      } else {
        src.key(key, 0, shift);
      }
    }
    run();
    EXPECT_EQ(core().text(), c.result ? c.result : text) << c.name;
    EXPECT_EQ(core().cursor(), c.resultCursor) << c.name;
    // The window of this case must be gone before the next one opens; destroy is followed by the
    // flush for that.
    TView::destroy(window);
    TView::flushDestroyed();
  }
}

TEST_F(EditorViewTest, MouseClickDragDoubleClickAndWheel) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "word" + std::to_string(i) + " other\n";
  open(text);
  // The text starts at screen (1, 2): the desktop from row 1, the frame around the editor.
  src.click({3, 2});
  // Screen column 3 less the one column of frame is text column 2, on the first line.
  src.then([&] { EXPECT_EQ(core().cursor(), 2u); });
  src.mouse(evMouseDown, {1, 3});
  src.mouse(evMouseMove, {5, 4});
  src.mouse(evMouseUp, {5, 4});
  src.then([&] {
    EXPECT_EQ(core().selected_text(), "word1 other\nword");
    EXPECT_TRUE(TView::commandEnabled(cmCopy));
  });
  src.click({8, 2}, true);
  // The double click falls on column 7, inside the word that covers columns 6 to 10.
  src.then([&] { EXPECT_EQ(core().selected_text(), "other"); });
  TEvent wheel;
  wheel.what = evMouseWheel;
  wheel.mouse.where = {5, 5};
  wheel.mouse.wheel = 1;
  src.push(wheel);
  src.then([&] {
    // One notch of the wheel scrolls three lines.
    EXPECT_EQ(core().top_line(), 3u);
    EXPECT_EQ(rowText(app.screen(), 2, 1, 11), "word3 other");
  });
  run();
}

TEST_F(EditorViewTest, ClipboardKeysAndCommandEnabling) {
  open("alpha beta");
  src.then([&] {
    // Nothing is selected and the clipboard is empty, so there is nothing to cut or to paste yet.
    EXPECT_FALSE(TView::commandEnabled(cmCut));
    EXPECT_FALSE(TView::commandEnabled(cmPaste));
    EXPECT_TRUE(TView::commandEnabled(cmFind));
  });
  src.key(kbCtrlRight, 0, kbShift);
  src.then([&] { EXPECT_TRUE(TView::commandEnabled(cmCut)); });
  src.key(kbShiftDel);
  src.then([&] {
    EXPECT_EQ(core().text(), "beta");
    EXPECT_TRUE(TView::commandEnabled(cmPaste));
    // The cut took the selection with it, so clearing is disabled again while pasting has become
    // possible.
    EXPECT_FALSE(TView::commandEnabled(cmClear));
    EXPECT_EQ(clipWindow->editor->core().text(), "alpha ");
  });
  src.key(kbCtrlPgDn);
  src.key(kbShiftIns);
  src.key(kbCtrlPgUp);
  src.key(kbEnd, 0, kbShift);
  src.key(kbCtrlIns);
  // Clears the selection without touching the clipboard, unlike the Shift+Del above.
  src.key(kbCtrlDel);
  src.then([&] {
    EXPECT_EQ(core().text(), "");
    // A copy is added to the clipboard's text and does not replace it: "alpha " from the cut, then
    // "betaalpha " from the copy.
    EXPECT_EQ(clipWindow->editor->core().text(), "alpha betaalpha ");
    EXPECT_FALSE(clipWindow->editor->core().undo_history().can_undo());
  });
  run();
}

TEST_F(EditorViewTest, ABracketedPasteIsVerbatimAndOneUndoStep) {
  open("  indented");
  // Offset 10 is the end of the line. Typed newlines would bring the two leading blanks along
  // here; pasted ones must not.
  core().set_cursor(10, false);
  TEvent paste;
  paste.what = evPaste;
  paste.paste = "\n(a\n  b)\n";
  src.push(paste);
  src.then([&] { EXPECT_EQ(core().text(), "  indented\n(a\n  b)\n"); });
  src.key(kbAltBack);
  src.then([&] { EXPECT_EQ(core().text(), "  indented"); });
  run();
}

TEST_F(EditorViewTest, FindSearchAgainAndNotFound) {
  open("Car car\ncar");
  log.find = {"car", efWholeWordsOnly};
  // Only the find dialog gets a scripted answer; the message that the search failed gets the
  // default cmCancel.
  log.answers = {cmOK};
  src.command(cmFind);
  src.then([&] { EXPECT_EQ(core().sel_start(), 0u); });
  src.key(kbCtrlL);
  src.then([&] { EXPECT_EQ(core().sel_start(), 4u); });
  src.key(kbCtrlL);
  // The third repeat finds nothing after offset 8: it reports that and leaves the last match
  // selected.
  src.key(kbCtrlL);
  run();
  EXPECT_EQ(log.kinds, (std::vector<int>{edFind, edSearchFailed}));
  EXPECT_EQ(core().sel_start(), 8u);
}

TEST_F(EditorViewTest, ReplaceWithPromptAskingBesideTheOccurrence) {
  open("x\nfoo foo\nfoo");
  log.replace = {"foo", "bar", efPromptOnReplace | efReplaceAll};
  // cmOK closes the replace dialog, and the other three answer the question at each occurrence in
  // turn.
  log.answers = {cmOK, cmYes, cmNo, cmYes};
  src.command(cmReplace);
  run();
  EXPECT_EQ(core().text(), "x\nbar foo\nbar");
  ASSERT_EQ(log.promptAt.size(), 3u);
  // The cursor's screen position after each occurrence: the editor starts at (1, 2).
  EXPECT_EQ(log.promptAt[0], (TPoint{4, 3}));
  // The second foo ends at text column 7, screen column 8. The skipped occurrence is still asked
  // about at its own place.
  EXPECT_EQ(log.promptAt[1], (TPoint{8, 3}));
  EXPECT_EQ(log.promptAt[2], (TPoint{4, 4}));
  // Both replacements go back in one step, although each was confirmed separately.
  core().undo();
  EXPECT_EQ(core().text(), "x\nfoo foo\nfoo");
}

TEST_F(EditorViewTest, ReplaceOnceWithoutPromptCaseSensitive) {
  open("Foo foo foo");
  // These options take the place of the flags from SetUp, so no prompt appears. Case sensitivity
  // passes over "Foo", and without efReplaceAll only the first match changes.
  log.replace = {"foo", "bar", efCaseSensitive};
  log.answers = {cmOK};
  src.command(cmReplace);
  run();
  EXPECT_EQ(core().text(), "Foo bar foo");
  EXPECT_EQ(log.kinds, (std::vector<int>{edReplace}));
}

class EditorFileTest : public EditorViewTest {
 protected:
  void SetUp() override {
    EditorViewTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "editor_view_test.XXXXXX").string();
    // mkdtemp writes the real name over the X's, so it needs the string's own buffer, which
    // afterwards holds the path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    fs::remove_all(dir);
    EditorViewTest::TearDown();
  }
  // Binary mode keeps every byte as it is, CR LF included. A file that can't be opened reads as an
  // empty string.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir;
};

TEST_F(EditorFileTest, EveryByteRoundTripsAndSaveKeepsABackup) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\nend";
  std::string path = dir + "/test.lsp";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // window reads it.
  std::ofstream(path, std::ios::binary) << bytes;
  auto* w = new TEditWindow(TRect(0, 0, 40, 12), path, 1);
  app.desktop->insert(w);
  EXPECT_EQ(w->getTitle(80), path);
  // The bytes from 0x80 upward in plain sequence are not valid UTF-8, so the text is taken as code
  // page 866 and the ж typed below is saved as the single byte 0xA6.
  EXPECT_EQ(w->editor->core().encoding(), TTextEncoding::cp866);
  w->editor->core().set_cursor(w->editor->core().buffer().size(), false);
  src.text(U"ж");
  src.command(cmSave);
  run();
  EXPECT_EQ(read(path), bytes + "\xA6");
  // The backup holds the bytes from before the save, and BAK takes the place of the extension.
  EXPECT_EQ(read(dir + "/test.BAK"), bytes);
  EXPECT_FALSE(w->editor->modified());
}

TEST_F(EditorFileTest, FileNamesBecomeFullPaths) {
  std::string cwd = fs::current_path().string();
  fs::current_path(dir);
  fs::create_directory("sub");
  auto* w = new TEditWindow(TRect(0, 0, 40, 12), "sub/../a.lsp", 1);
  // The name is made absolute against the directory current at construction, with "sub/.." folded
  // away.
  EXPECT_EQ(w->editor->fileName, dir + "/a.lsp");
  delete w;
  // The current directory belongs to the whole process, and TearDown removes this one, so it is
  // put back first.
  fs::current_path(cwd);
}

TEST_F(EditorFileTest, AFailedSaveReportsAndKeepsTheTextModified) {
  // The directory "gone" is never created: opening counts as a new text, and only saving fails.
  std::string path = dir + "/gone/test.lsp";
  auto* w = new TEditWindow(TRect(0, 0, 40, 12), path, 1);
  ASSERT_TRUE(w->valid(cmValid));  // a missing file is a new text
  app.desktop->insert(w);
  src.text(U"x");
  src.command(cmSave);
  run();
  EXPECT_EQ(log.kinds, (std::vector<int>{edCreateError}));
  EXPECT_TRUE(w->editor->modified());
}

TEST_F(EditorFileTest, OnlyClosingAndQuittingAskAboutChanges) {
  // The question used to come at the end of every modal loop, a dialog's Cancel included.
  auto* w = new TEditWindow(TRect(0, 0, 40, 12), dir + "/a.lsp", 1);
  app.desktop->insert(w);
  w->editor->core().type_char(U'x');
  for (uint16_t command : {cmCancel, cmOK, cmReleasedFocus}) EXPECT_TRUE(w->valid(command));
  EXPECT_TRUE(log.kinds.empty());
  // No answers are scripted, so the question gets cmCancel and quitting is refused.
  EXPECT_FALSE(w->valid(cmQuit));
  EXPECT_EQ(log.kinds, (std::vector<int>{edSaveModify}));
}

TEST_F(EditorFileTest, UnreadableFileGivesTheReadErrorAndNoValidWindow) {
  // The path is the temporary directory itself, which exists but can't be read as a file.
  auto* w = new TEditWindow(TRect(0, 0, 40, 12), dir, 1);
  EXPECT_FALSE(w->valid(cmValid));
  EXPECT_EQ(log.kinds, (std::vector<int>{edReadError}));
  delete w;
}

TEST_F(EditorFileTest, SaveAsNamesTheWindowAndClosingAsksAboutChanges) {
  auto* w = new TEditWindow(TRect(0, 0, 40, 12), "", 1);
  app.desktop->insert(w);
  EXPECT_EQ(w->getTitle(80), "Без имени");
  log.saveAsName = dir + "/new.lsp";
  // The first answer refuses the question on closing, the second accepts the name given in
  // saveAsName.
  log.answers = {cmCancel, cmOK};
  src.text(U"(a)");
  src.then([&] { EXPECT_FALSE(w->valid(cmClose)); });  // save untitled? Cancel
  src.command(cmSaveAs);
  run();
  EXPECT_EQ(log.kinds, (std::vector<int>{edSaveUntitled, edSaveAs}));
  EXPECT_EQ(w->getTitle(80), dir + "/new.lsp");
  EXPECT_EQ(read(dir + "/new.lsp"), "(a)");
  // The saved text is unmodified, so nothing is asked. A question would get cmCancel, as the
  // answers are used up, and make this false.
  EXPECT_TRUE(w->valid(cmClose));
}

}  // namespace

// The standard dialog routine with its texts, run for real in the headless application.
struct StdDialogTest : EditorViewTest {
  // Puts the real dialogs in place of the script, so log stays empty and the tests answer with
  // keys. The inherited TearDown restores the default hook.
  void SetUp() override {
    EditorViewTest::SetUp();
    TEditor::editorDialog = stdEditorDialog;
  }
  // The topmost row that contains the text, or -1 if none does.
  int rowWith(const std::string& text) {
    for (int y = 0; y < src.screen().height(); ++y) {
      if (rowText(src.screen(), y).find(text) != std::string::npos) return y;
    }
    return -1;
  }
  // The dump is taken when the event loop gets here, not when snap is called. Only the pointer to
  // the name is kept, so pass a string literal.
  void snap(const char* name) {
    src.then([this, name] {
      std::string diff = compareGolden(name, dumpScreen(src.screen()));
      EXPECT_TRUE(diff.empty()) << diff;
    });
  }
};

TEST_F(StdDialogTest, FindDialogThenTheNotFoundMessage) {
  open("(car x)\n(cdr x)");
  src.command(cmFind);
  snap("editor_find_dialog");
  src.text(U"cdr");
  src.key(kbEnter);
  src.then([&] { EXPECT_EQ(core().selected_text(), "cdr"); });
  // The match was the last one in the text, so this search fails and brings up the message, which
  // the Enter below closes.
  src.command(cmSearchAgain);
  snap("editor_not_found");
  src.key(kbEnter);
  run();
  EXPECT_EQ(TEditor::findStr, "cdr");
}

TEST_F(StdDialogTest, ReplaceDialogAndThePromptNeverCoversTheOccurrence) {
  std::string text = "foo\n";
  // Thirty lines between the two occurrences are more than the window shows, so the second one has
  // to be scrolled into view.
  for (int i = 0; i < 30; ++i) text += "line\n";
  text += "foo\n";
  open(text, TRect(0, 0, 80, 23));
  src.command(cmReplace);
  snap("editor_replace_dialog");
  src.text(U"foo");
  src.key(kbTab);
  src.text(U"bar");
  src.key(kbTab);
  src.key(kbDown);
  src.key(kbDown);
  src.key(kbDown);
  src.key(kbSpace, U' ');  // replace all
  src.key(kbEnter);
  // The first occurrence is on the top lines: the box goes to the bottom of the desktop.
  src.then([&] {
    EXPECT_EQ(rowText(src.screen(), 2, 1, 3), "foo");
    // The lower place is desktop row 14, which is screen row 15 because the desktop starts on row
    // 1.
    EXPECT_EQ(rowWith("Информация"), 15) << dumpScreen(src.screen());
    EXPECT_EQ(rowWith("Заменить это вхождение?"), 17);
  });
  src.key(kbEnter);  // Yes, the first button
  // The second is scrolled to the editor's bottom line: the box is at the top.
  src.then([&] {
    EXPECT_EQ(rowWith("Информация"), 2) << dumpScreen(src.screen());
    EXPECT_EQ(rowText(src.screen(), 22, 1, 3), "foo");
  });
  // Esc stops at the second occurrence; the first replacement stays.
  src.key(kbEsc);
  run();
  EXPECT_EQ(core().text().substr(0, 4), "bar\n");
}

TEST(ReplacePromptBounds, TopUnlessTheCursorIsUnderIt) {
  EXPECT_EQ(replacePromptBounds({80, 23}, {5, 9}), TRect(20, 1, 60, 8));
  EXPECT_EQ(replacePromptBounds({80, 23}, {5, 8}), TRect(20, 14, 60, 21));
  EXPECT_EQ(replacePromptBounds({80, 23}, {5, 1}), TRect(20, 14, 60, 21));
  // A desktop of 12 lines: the lower place (lines 3..9) would cover line 5.
  EXPECT_EQ(replacePromptBounds({80, 12}, {5, 5}), TRect(20, 6, 60, 13));
  EXPECT_EQ(replacePromptBounds({80, 12}, {5, 7}), TRect(20, 0, 60, 7));
  EXPECT_EQ(replacePromptBounds({80, 16}, {5, 7}), TRect(20, 8, 60, 15));
  // Tries every cursor line of the small desktop: none may fall within the rows of the box.
  for (int y = 0; y < 12; ++y) {
    TRect r = replacePromptBounds({80, 12}, {5, y});
    EXPECT_FALSE(y >= r.a.y && y < r.b.y) << y;
  }
}

namespace {

// Random key, paste and mouse events into an editor: the cursor stays inside the text, and
// undoing every step gives back the text exactly as it was loaded, redoing them the text as it
// ended.
TEST_F(EditorViewTest, RandomEditsUndoToTheOriginalAndRedoToTheEnd) {
  // Mixes CR LF with bare LF, a tab and two-byte letters, and ends without a newline.
  const std::string original = "(defun f (x)\r\n  (* x x))\n\tжук ; comment\nlast";
  open(original);
  // Neither this list nor the letters after the prefixes below include an undo or redo key, so
  // undoing starts only after the run.
  const uint16_t keys[] = {kbLeft,     kbRight,   kbUp,       kbDown,      kbHome,     kbEnd,
                           kbPgUp,     kbPgDn,    kbCtrlLeft, kbCtrlRight, kbCtrlPgUp, kbCtrlPgDn,
                           kbCtrlHome, kbCtrlEnd, kbEnter,    kbTab,       kbBack,     kbDel,
                           kbCtrlT,    kbCtrlY,   kbIns,      kbCtrlO,     kbShiftDel, kbCtrlIns,
                           kbShiftIns, kbCtrlDel, kbCtrlS,    kbCtrlD,     kbCtrlE,    kbCtrlX,
                           kbCtrlA,    kbCtrlF,   kbCtrlG,    kbCtrlH};
  const char32_t chars[] = {U'a', U'(', U')', U' ', U'ж', U'\u65E5'};
  unsigned seed = 12345;
  // A small generator with a fixed seed gives the same events in every run. Unsigned arithmetic
  // wraps by definition, and the comma makes the lambda return 15 of the upper bits, which vary
  // better than the lowest ones.
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  for (int i = 0; i < 3000; ++i) {
    // Out of ten: five movement or editing keys, three characters, one Ctrl+K or Ctrl+Q sequence
    // and one paste.
    unsigned pick = next() % 10;
    if (pick < 5) {
      uint16_t key = keys[next() % std::size(keys)];
      src.key(key, 0, next() % 3 == 0 ? kbShift : 0);
    } else if (pick < 8) {
      src.key(kbUnicode, chars[next() % std::size(chars)]);
    } else if (pick < 9) {
      const char* prefixes[] = {"b", "k", "h", "c", "v", "y"};
      src.key(next() % 2 ? kbCtrlK : kbCtrlQ);
      const char* p = next() % 2 ? prefixes[next() % 6] : "sdrcexyh";
      char c = p[next() % std::strlen(p)];
      src.key(static_cast<uint16_t>(scan_code_of(c) << 8 | c), static_cast<char32_t>(c));
    } else {
      TEvent paste;
      paste.what = evPaste;
      paste.paste = next() % 2 ? "(x\n y)" : "\n";
      src.push(paste);
    }
    src.then([&] {
      // A failed ASSERT leaves this callback only; the events still queued go on.
      ASSERT_LE(core().cursor(), core().buffer().size());
      ASSERT_LE(core().anchor(), core().buffer().size());
    });
  }
  run();
  std::string final_text = core().text();
  EXPECT_NE(final_text, original);
  int steps = 0;
  while (core().undo()) ++steps;
  // Guards against a run that recorded next to nothing, where undoing would prove little.
  EXPECT_GT(steps, 100);
  EXPECT_EQ(core().text(), original);
  while (core().redo()) --steps;
  // The redo loop counts back down, so 0 means there were as many redo steps as undo steps.
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(core().text(), final_text);
}

}  // namespace
