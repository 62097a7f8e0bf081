// lispedit's dialogs and messages as golden screens: the file dialogs as the program sets
// them up, find and replace, the questions about modified texts, the bracket reports, the
// start failure of norvo and the missing help file.
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "app/lisp_commands.h"
#include "keys.h"
#include "lisp_app_test.h"

namespace {

namespace fs = std::filesystem;

struct DialogCase {
  const char* golden;
  std::vector<std::string> files;               // the command line
  std::function<void(TRecordingSource&)> keys;  // up to the screen to compare
};

TEST_F(LispAppTest, DialogsAndMessagesOnScreen) {
  const DialogCase cases[] = {
      {"dialog_open", {"a.lsp"}, [](TRecordingSource& s) { s.key(kbF3); }},
      {"dialog_save_as", {"a.lsp"}, [](TRecordingSource& s) { s.command(cmSaveAs); }},
      {"dialog_chdir", {"a.lsp"}, [](TRecordingSource& s) { s.command(cmChangeDir); }},
      {"dialog_find", {"a.lsp"}, [](TRecordingSource& s) { s.command(cmFind); }},
      {"dialog_replace", {"a.lsp"}, [](TRecordingSource& s) { s.command(cmReplace); }},
      {"message_not_found",
       {"a.lsp"},
       [](TRecordingSource& s) {
         s.command(cmFind);
         s.text(U"zzz");
         s.key(kbEnter);
       }},
      {"message_replace_prompt",
       {"a.lsp"},
       [](TRecordingSource& s) {
         s.command(cmReplace);
         s.text(U"car");
         s.key(kbTab);
         s.text(U"first");
         s.key(kbEnter);
       }},
      {"message_save_modified",
       {"a.lsp"},
       [](TRecordingSource& s) {
         s.text(U"x");
         s.key(kbAltF3);
       }},
      {"message_save_untitled",
       {},
       [](TRecordingSource& s) {
         s.key(kbEnter);
         s.command(cmNew);
         s.text(U"x");
         s.key(kbAltF3);
       }},
      {"message_brackets_ok", {"a.lsp"}, [](TRecordingSource& s) { s.key(kbF8); }},
      {"message_start_failure", {"a.lsp"}, [](TRecordingSource& s) { s.key(kbCtrlF9); }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.golden);
    write("a.lsp", "(defun f (x)\n  (car x))\n");
    fs::create_directories(dir / "sub");
    // A fixed time in UTC, for the information line of the file dialogs.
    setenv("TZ", "UTC", 1);
    tzset();
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char* f : {"a.lsp", "sub"}) utimes((dir / f).c_str(), times);
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);  // no norvo anywhere
    c.keys(src);
    snapLater(c.golden);
    for (int i = 0; i < 3; ++i) src.key(kbEsc);
    src.key(kbAltX);
    src.text(U"н");
    start(c.files);
    run();
    setenv("PATH", path.c_str(), 1);
    app.reset();
    drainScript();  // what a case did not need must not reach the next
    fs::remove(dir / "a.BAK");
  }
}

TEST_F(LispAppTest, TheMissingHelpFileOnScreen) {
  src.key(kbF1);
  snapLater("message_help_missing");
  src.key(kbEnter);
  src.key(kbAltX);
  start({"a.lsp"}, false);
  run();
}

}  // namespace
