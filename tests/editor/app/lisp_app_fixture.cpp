// The headless fixture of lispedit's tests.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "editor.h"
#include "history.h"
#include "lisp_app_test.h"
#include "view.h"

namespace fs = std::filesystem;

void LispAppTest::SetUp() {
  previous = fs::current_path();
  // Always under /tmp, so that a golden screen can show the directory's name masked.
  std::string pattern = "/tmp/lispedit-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  bin = dir / ".bin";
  fs::create_directory(bin);
  fs::current_path(dir);
  TView::setCommands(TCommandSet());
  historyClear();
  TEditor::findStr.clear();
  TEditor::replaceStr.clear();
  TEditor::editorFlags = efBackupFiles | efPromptOnReplace;
  setenv("SHELL", "/bin/true", 1);
}

void LispAppTest::TearDown() {
  app.reset();
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void LispAppTest::start(std::vector<std::string> files, bool withHelp) {
  TLispSettings s;
  s.files = std::move(files);
  s.programDir = bin.string();
  // The help file of the build, found through the data directory.
  s.dataDir = withHelp ? fs::path(LISP_HELP_FILE).parent_path().string() : std::string();
  s.clock = [] {
    std::tm tm{};
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    return tm;
  };
  app = std::make_unique<TLispApp>(src, std::move(s));
  app->start();
}

void LispAppTest::run() { app->run(); }

std::string LispAppTest::write(const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
  return (dir / name).string();
}

std::string LispAppTest::read(const std::string& name) const {
  std::ifstream in(dir / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void LispAppTest::fakeNorvo(const std::string& script) {
  fs::path p = bin / "norvo";
  std::ofstream(p) << script;
  chmod(p.c_str(), 0755);
}

std::string LispAppTest::screenText() const {
  std::string all;
  for (int y = 0; y < src.screen().height(); ++y) all += screenRow(y) + "\n";
  return all;
}

std::string LispAppTest::masked(std::string dump) const {
  // The random part of the directory's name has the same length as its mask, so the columns
  // of the screen stay where they are.
  std::string name = dir.filename().string();
  std::string mask = "lispedit-test-XXXXXX";
  for (size_t at = dump.find(name); at != std::string::npos; at = dump.find(name, at))
    dump.replace(at, name.size(), mask);
  return dump;
}

void LispAppTest::snapLater(const char* name) {
  src.then([this, name] {
    std::string diff = compareGolden(name, masked(dumpScreen(src.screen())));
    EXPECT_TRUE(diff.empty()) << diff;
  });
}

void LispAppTest::snap(const char* name) {
  app->redraw();
  std::string diff = compareGolden(name, masked(dumpScreen(src.screen())));
  EXPECT_TRUE(diff.empty()) << diff;
}
