// The help window and viewer headless: the golden screen, references followed by Tab, Enter,
// a double click and back again with Alt+F1, the letter search, the missing-topic text, the
// message for a file that cannot be opened, and wrapping to the viewer's width.
#include "help_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop.h"
#include "golden.h"
#include "help_compiler.h"
#include "keys.h"
#include "program.h"
#include "text.h"

namespace {

// A whole application runs on a scripted source: tests queue keys, clicks and check callbacks, and
// app.run works through them in order, so each callback sees the state left by the steps before
// it. The fixture compiles helpSource in memory, and open puts a window for one topic on the
// desktop. Topics 0 to 3 link to each other for navigation, 50 has many references for the letter
// search, and 60 is one long paragraph for wrapping and scrolling. The last two tests call
// showHelp instead, which takes a path and returns when its window or message is closed.
std::string helpSource() {
  std::string s =
      ".topic 0 start\n"
      "Начало помощи. Смотрите {первую:1}, {вторую:2} и {третью:3} темы, а также {нет:999}.\n"
      "\n"
      " F1   помощь\n"
      ".topic 1\nТема A. {Дальше:2}\n"
      ".topic 2\nТема B. {Дальше:3}\n"
      ".topic 3\nТема C. {В начало:0}\n"
      ".topic 50\n";
  // 30 references whose texts start with A..Z, then four more.
  for (char c = 'A'; c <= 'Z'; ++c) s += std::string("{") + c + "-ref:0} ";
  s += "{Жук:0} {ящик:0} {zeta:0} {Омега:0}\n";
  s += ".topic 60\n";
  for (int i = 0; i < 40; ++i) s += "Длинная строка текста, которая переносится по ширине окна. ";
  s += "\n";
  return s;
}

struct HelpViewerTest : ::testing::Test {
  THeadlessSource src;
  // Declared after src because it is built from a reference to it, and members are built in the
  // order of declaration.
  TApplication app{src};
  std::unique_ptr<THelpFile> file;
  // Null until open is called; selectedText and the tests that resize the window need that call
  // first.
  THelpWindow* window = nullptr;

  // initViews comes first because open inserts the window into app.desktop.
  void SetUp() override {
    app.initViews();
    THelpCompileResult r = compile_help({{"t.hlp", helpSource()}});
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    file = std::make_unique<THelpFile>(std::vector<uint8_t>(r.bytes.begin(), r.bytes.end()), true);
    ASSERT_TRUE(file->ok());
  }
  THelpViewer& open(uint16_t context) {
    window = new THelpWindow(*file, context);
    app.desktop->insert(window);
    return *window->viewer;
  }
  std::string selectedText() {
    THelpViewer& v = *window->viewer;
    return std::string(v.topic().ref_text(v.selected()));
  }
};

TEST_F(HelpViewerTest, GoldenHelpWindowWithTheSelectedReference) {
  open(0);
  // The first reference is selected on opening, so the golden screen shows the second one
  // selected.
  src.key(kbTab);
  src.then([&] {
    std::string diff = compareGolden("help_window", dumpScreen(src.screen()));
    EXPECT_TRUE(diff.empty()) << diff;
  });
  app.run();
}

TEST_F(HelpViewerTest, EnterFollowsAndAltF1GoesBackThroughTheHistory) {
  THelpViewer& v = open(0);
  src.key(kbEnter);  // "первую" -> topic 1
  src.key(kbEnter);  // "Дальше" -> 2
  src.key(kbEnter);  // -> 3
  src.then([&] {
    // The shown topic is at index 0 and older ones follow. An unused slot is 0, the same as topic
    // 0, so going back past the start lands on topic 0.
    EXPECT_EQ(v.topicHistory, (std::array<uint16_t, 8>{3, 2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(selectedText(), "В начало");
  });
  src.key(kbAltF1);
  // Going back drops the front entry and moves the rest up: 3, 2, 1, 0 becomes 2, 1, 0.
  src.then([&] { EXPECT_EQ(v.topicHistory[0], 2); });
  src.key(kbAltF1);
  src.key(kbAltF1);
  src.then([&] {
    EXPECT_EQ(v.topicHistory[0], 0);
    EXPECT_EQ(v.topic().line(0).rfind("Начало помощи.", 0), 0u);
  });
  src.key(kbAltF1);  // nothing earlier: topic 0
  src.then([&] { EXPECT_EQ(v.topicHistory, (std::array<uint16_t, 8>{})); });
  app.run();
}

TEST_F(HelpViewerTest, TabAndShiftTabWrapAround) {
  THelpViewer& v = open(0);
  src.key(kbShiftTab);
  src.then([&] { EXPECT_EQ(v.selected(), 3u); });
  src.key(kbTab);
  src.then([&] { EXPECT_EQ(v.selected(), 0u); });
  app.run();
}

TEST_F(HelpViewerTest, MissingTopicsShowTheNoHelpText) {
  THelpViewer& v = open(0);
  src.key(kbShiftTab);  // the reference to 999
  src.key(kbEnter);
  src.then([&] {
    ASSERT_EQ(v.topic().line_count(), 2u);
    EXPECT_EQ(v.topic().line(1), "К сожалению, для этой ситуации помощи еще нет.");
    // The viewer's first row is screen row 2 and holds the text's empty line, so the message is on
    // row 3; it is 46 columns long.
    EXPECT_EQ(rowText(src.screen(), 3, 2, 46), "К сожалению, для этой ситуации помощи еще нет.");
  });
  app.run();
}

TEST_F(HelpViewerTest, LetterSearchStartsAtTheSixthOfManyReferences) {
  THelpViewer& v = open(50);
  ASSERT_EQ(v.topic().cross_refs().size(), 30u);
  // The key code is the same for each letter typed here, so the search has to go by the character.
  // Case is ignored: m finds M-ref.
  src.key(kbSpace, U'm');
  src.then([&] { EXPECT_EQ(selectedText(), "M-ref"); });
  // The search takes the first reference from index 5 on whose letter is not below the typed one;
  // B is below F, so it stops at once.
  src.key(kbSpace, U'b');  // below the sixth reference's letter: the sixth
  src.then([&] { EXPECT_EQ(selectedText(), "F-ref"); });
  src.key(kbSpace, U'Ж');  // Cyrillic compares by its code page byte
  src.then([&] { EXPECT_EQ(selectedText(), "Жук"); });
  src.key(kbSpace, U'ё');  // above every first letter: the last
  src.then([&] { EXPECT_EQ(selectedText(), "Омега"); });
  app.run();
}

TEST_F(HelpViewerTest, ClickSelectsAndDoubleClickFollows) {
  THelpViewer& v = open(0);
  // The viewer starts at screen (2, 2): window at the desktop's top, inset 2 and 1.
  src.then([&] {
    // The clicks and checks queued from inside this callback run after it, in the order given.
    const auto& span = v.topic().spans(1)[0];
    TPoint at{2 + static_cast<int>(span.column), 2 + static_cast<int>(span.line)};
    src.click(at);
    src.then([&] { EXPECT_EQ(v.selected(), 1u); });
    src.click(at, true);
    src.then([&] { EXPECT_EQ(v.topicHistory[0], 2); });
  });
  app.run();
}

TEST_F(HelpViewerTest, LongParagraphsWrapToTheViewerWidth) {
  THelpViewer& v = open(60);
  EXPECT_EQ(v.size.x, 76);
  for (size_t i = 0; i < v.topic().line_count(); ++i) {
    // Width is counted in columns, since a Cyrillic letter takes two bytes in UTF-8 and the
    // string's size would be far above 76.
    EXPECT_LE(textWidth(v.topic().line(i)), 76) << i;
  }
  size_t lines = v.topic().line_count();
  // The topic is wrapped again within this call; no event has to run before the new line count is
  // read.
  window->growTo(60, 23);
  EXPECT_GT(v.topic().line_count(), lines);
}

TEST_F(HelpViewerTest, TheScrollBarsTakeTheCursorKeysAndTheWheelScrolls) {
  THelpViewer& v = open(60);
  window->growTo(80, 8);  // a short window, so the topic is longer than the viewer
  ASSERT_GT(v.topic().line_count(), static_cast<size_t>(v.size.y));
  src.key(kbDown);
  src.key(kbDown);
  src.then([&] { EXPECT_EQ(v.delta().y, 2); });
  src.key(kbPgDn);
  // A page is one line less than the height, so one line stays in view. A viewer 6 lines high
  // would go from 2 to 7.
  src.then([&] { EXPECT_EQ(v.delta().y, 2 + v.size.y - 1); });
  TEvent wheel;
  wheel.what = evMouseWheel;
  wheel.mouse.where = {10, 4};
  wheel.mouse.wheel = -1;
  src.push(wheel);
  // One wheel step up scrolls three lines back: 7 would become 4.
  src.then([&] { EXPECT_EQ(v.delta().y, 2 + v.size.y - 1 - 3); });
  src.key(kbCtrlPgDn);
  // The end position puts the last line of the topic on the viewer's bottom row.
  src.then([&] { EXPECT_EQ(v.delta().y, static_cast<int>(v.topic().line_count()) - v.size.y); });
  app.run();
}

TEST_F(HelpViewerTest, EscapeClosesTheModalWindow) {
  std::string name = (std::filesystem::temp_directory_path() / "help_viewer_test.XXXXXX").string();
  char* path = name.data();
  // mkstemp writes the chosen name over the X's in place, so path and name both hold the real file
  // name afterwards.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  THelpCompileResult r = compile_help({{"t.hlp", helpSource()}});
  // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
  // and the file closed before showHelp opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<long>(r.bytes.size()));
  bool shown = false;
  // Queued before showHelp because that call does not return while the window is up. The flag also
  // proves that this step ran.
  src.then([&] { shown = rowText(src.screen(), 1).find("Помощь") != std::string::npos; });
  src.key(kbEsc);
  src.then([&] { EXPECT_EQ(rowText(src.screen(), 1).find("Помощь"), std::string::npos); });
  src.command(cmQuit);
  EXPECT_TRUE(showHelp(path, "LISPHELP.HLP", 0));
  EXPECT_TRUE(shown);
  unlink(path);
}

TEST_F(HelpViewerTest, AFileThatCannotBeOpenedGivesTheMessage) {
  src.then([&] {
    std::string dump = dumpScreen(src.screen());
    EXPECT_NE(dump.find("Ошибка"), std::string::npos);
    EXPECT_NE(dump.find("Нельзя открыть файл"), std::string::npos) << dump;
    EXPECT_NE(dump.find("LISPHELP.HLP"), std::string::npos);
  });
  // Enter closes the message, which lets the showHelp call below return.
  src.key(kbEnter);
  EXPECT_FALSE(showHelp("/nonexistent/LISPHELP.HLP", "LISPHELP.HLP", 0));
}

}  // namespace
