// Random keys, mouse actions and terminal sizes against lispedit in memory: it must never crash or
// hang, and the file it edits must only ever change by a whole save, with the old version as
// backup.
//
// LISPEDIT_FUZZ_ROUNDS sets the number of rounds (each a fresh application, a fresh seed).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/lisp_commands.h"
#include "app/lisp_edit_window.h"
#include "desktop.h"
#include "editor.h"
#include "editor_dialogs.h"
#include "keys.h"
#include "lisp_app_test.h"

namespace {

const uint16_t kKeys[] = {
    kbEnter,     kbEsc,      kbBack,    kbTab,      kbShiftTab, kbUp,      kbDown,     kbLeft,
    kbRight,     kbHome,     kbEnd,     kbPgUp,     kbPgDn,     kbIns,     kbDel,      kbCtrlLeft,
    kbCtrlRight, kbCtrlHome, kbCtrlEnd, kbCtrlPgUp, kbCtrlPgDn, kbCtrlIns, kbShiftIns, kbCtrlDel,
    kbShiftDel,  kbAltBack,  kbF1,      kbF2,       kbF3,       kbF5,      kbF6,       kbF8,
    kbF9,        kbF10,      kbShiftF6, kbCtrlF1,   kbCtrlF5,   kbCtrlF9,  kbAltF1,    kbAltF3,
    kbAltF5,     kbAltX,     kbAlt1,    kbAlt2,     kbAlt3,     kbAltA,    kbAltC,     kbAltD,
    kbAltF,      kbAltH,     kbAltL,    kbAltS,     kbAltW,     kbAltZ,    kbCtrlA,    kbCtrlC,
    kbCtrlD,     kbCtrlE,    kbCtrlF,   kbCtrlG,    kbCtrlK,    kbCtrlL,   kbCtrlO,    kbCtrlQ,
    kbCtrlR,     kbCtrlS,    kbCtrlT,   kbCtrlU,    kbCtrlV,    kbCtrlX,   kbCtrlY,
};
const char32_t kChars[] = U"()abc xyz;\"'.-+0129дНО";

class LispFuzzTest : public LispAppTest {
 protected:
  void round(unsigned seed, int events);
  int totalSaves = 0;
};

void LispFuzzTest::round(unsigned seed, int events) {
  std::mt19937 rng(seed);
  src.setSize({80, 25});
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string original = "(defun keep (x)\n  (list x \"(\" 'y))\n";
  std::string keepPath = write("keep.lsp", original);
  std::filesystem::remove(dir / "keep.BAK");
  std::string onDisk = original;
  int saves = 0;

  // After every event: a change of the file on disk is a whole save of one of its windows (as
  // it is now, or as it was at the last check, when saving closed it), and the backup holds
  // what the file held before.
  std::vector<std::string> lastTexts;
  auto check = [&, keepPath] {
    if (!app) return;  // events left when the program ended early are dropped
    std::vector<std::string> texts;
    for (TView* v : app->desktop->windows()) {
      auto* w = dynamic_cast<TLispEditWindow*>(v);
      if (w && w->editor->fileName == keepPath) texts.push_back(w->editor->core().text());
    }
    std::string now = read("keep.lsp");
    if (now != onDisk) {
      bool fromAWindow = std::find(texts.begin(), texts.end(), now) != texts.end() ||
                         std::find(lastTexts.begin(), lastTexts.end(), now) != lastTexts.end();
      EXPECT_TRUE(fromAWindow) << "seed " << seed
                               << ": keep.lsp changed, but not by a save: " << now;
      EXPECT_EQ(read("keep.BAK"), onDisk) << "seed " << seed;
      onDisk = now;
      ++saves;
    }
    lastTexts = std::move(texts);
  };

  for (int i = 0; i < events; ++i) {
    int kind = pick(10);
    if (pick(150) == 0) {
      // Now and then the terminal changes size, down to very small.
      TPoint size{10 + pick(120), 4 + pick(40)};
      src.then([this, size] { src.setSize(size); });
      TEvent resize;
      resize.what = evResize;
      src.push(resize);
    } else if (kind < 4) {
      uint16_t k = kKeys[pick(static_cast<int>(std::size(kKeys)))];
      uint8_t shift = 0;
      if (pick(5) == 0) shift = kbShift;
      if ((k & 0xFF) == 0 && k >= kbAltQ && k <= kbAltM) shift = kbAltShift;
      src.key(k, 0, shift);
    } else if (kind < 8) {
      char32_t c = kChars[pick(static_cast<int>(std::size(kChars)) - 1)];
      src.text(std::u32string(1, c));
    } else {
      static const uint16_t kinds[] = {evMouseDown, evMouseUp, evMouseMove, evMouseAuto};
      TPoint where{pick(80), pick(25)};
      if (pick(6) == 0) {
        TEvent e;
        e.what = evMouseWheel;
        e.mouse.where = where;
        e.mouse.wheel = pick(2) ? 1 : -1;
        src.push(e);
      } else {
        src.mouse(kinds[pick(4)], where, 1, pick(8) == 0);
      }
    }
    src.then(check);
  }
  start({"keep.lsp"});
  // Save-as names are kept inside the test's directory, and never the edited file's own, so
  // that only the window of keep.lsp can write it.
  std::filesystem::path base = dir;
  TEditor::editorDialog = [base](int kind, void* info) {
    uint16_t r = stdEditorDialog(kind, info);
    if (kind == edSaveAs && r != cmCancel) {
      auto* name = static_cast<std::string*>(info);
      *name = (base / ("saved-" + std::filesystem::path(*name).filename().string())).string();
    }
    return r;
  };
  TView::disableCommands({cmChangeDir});
  run();
  check();
  app.reset();
  drainScript();
  totalSaves += saves;
}

TEST_F(LispFuzzTest, RandomKeysAndMouseNeverCrashAndNeverDamageTheFile) {
  fakeNorvo("#!/bin/sh\nexit 0\n");
  int rounds = 12;
  if (const char* r = std::getenv("LISPEDIT_FUZZ_ROUNDS")) rounds = std::atoi(r);
  for (int i = 0; i < rounds; ++i) {
    SCOPED_TRACE("round " + std::to_string(i));
    round(0x1f2e3d + static_cast<unsigned>(i) * 7919u, 1500);
    if (HasFailure()) break;
  }
  // The rounds do save (so the check above has something to check).
  EXPECT_GT(totalSaves, 0);
  std::printf("%d rounds, %d saves of the edited file\n", rounds, totalSaves);
}

}  // namespace
