// Editor figures: opening, typing, scrolling, drawing, finding and saving in a 10 MB text;
// scrolling a 1,000,000-line text; the memory a 100 MB text takes. Prints one line per figure.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "desktop.h"
#include "editor.h"
#include "keys.h"
#include "program.h"
#include "text_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The median of `runs` timings of `f`, in milliseconds.
double median_ms(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    f();
    times.push_back(ms_since(t));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Lisp-like lines of 40..80 bytes, with some Cyrillic, up to `bytes`.
std::string make_text(size_t bytes) {
  std::string s;
  s.reserve(bytes + 100);
  unsigned seed = 1;
  for (size_t line = 0; s.size() < bytes; ++line) {
    seed = seed * 1103515245 + 12345;
    s += "(defun f" + std::to_string(line) + " (x) (* x x)) ; строка";
    s.append(seed % 40, ' ');
    s += "\n";
  }
  s.resize(bytes);
  return s;
}

long peak_rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A limit of 0: a figure the editor has no target for.
void report(const char* what, double value, const char* unit, double limit) {
  if (limit > 0) {
    std::printf("%-44s %10.3f %-3s (limit %g)\n", what, value, unit, limit);
  } else {
    std::printf("%-44s %10.3f %-3s\n", what, value, unit);
  }
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  std::string path = dir + "/editor_bench_10mb.lsp";
  const std::string ten = make_text(10u << 20);
  write_file(path, ten);

  report("open 10 MB (read, check, index)",
         median_ms(5,
                   [&] {
                     TEditorCore core;
                     core.load(load_file_bytes(path).bytes);
                   }),
         "ms", 300);

  // A window on the text in a headless application, drawn as the terminal would be.
  THeadlessSource src({80, 25});
  TApplication app(src);
  app.initViews();
  auto* w = new TEditWindow(TRect(0, 0, 80, 23), path, 1);
  app.desktop->insert(w);
  TFileEditor& ed = *w->editor;
  ed.core().set_cursor(ten.size() / 2, false);
  ed.core().track_cursor();
  auto key = [&](uint16_t code, char32_t ch) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    e.keyDown.charCode = ch;
    ed.handleEvent(e);
    app.redraw();
  };
  report("keystroke in 10 MB (insert + redraw)", median_ms(201, [&] { key(0x1E61, U'a'); }), "ms",
         2);
  report("keystroke in 10 MB (Enter, auto-indent)", median_ms(51, [&] { key(kbEnter, 0); }), "ms",
         2);
  report("scroll step in 10 MB (line down + redraw)", median_ms(201, [&] { key(kbDown, 0); }), "ms",
         2);
  report("page step in 10 MB (page down + redraw)", median_ms(101, [&] { key(kbPgDn, 0); }), "ms",
         2);
  report("redraw of the screen", median_ms(201, [&] { app.redraw(); }), "ms", 2);
  // The worst case for a gap: every keystroke at the other end of the text from the last.
  bool at_start = false;
  report("keystroke after a jump across 10 MB",
         median_ms(21,
                   [&] {
                     at_start = !at_start;
                     ed.core().move(at_start ? TMove::text_start : TMove::text_end, false);
                     key(0x1E61, U'a');
                   }),
         "ms", 0);

  TEditorCore finder;
  finder.load(std::vector<char>(ten.begin(), ten.end()));
  report("find in 10 MB, case-insensitive, not there",
         median_ms(5,
                   [&] {
                     finder.set_cursor(0, false);
                     finder.find_next("(defun nowhere", {false, false});
                   }),
         "ms", 50);
  report("find in 10 MB, case-sensitive, whole words",
         median_ms(5,
                   [&] {
                     finder.set_cursor(0, false);
                     finder.find_next("nowhere", {true, true});
                   }),
         "ms", 50);

  report("replace all in 10 MB (\"defun\" by \"defmacro\")",
         median_ms(3,
                   [&] {
                     TEditorCore r;
                     r.load(std::vector<char>(ten.begin(), ten.end()));
                     r.replace("defun", "defmacro", {true, true}, true, nullptr);
                   }),
         "ms", 0);

  report("save 10 MB with backup (written, flushed)",
         median_ms(5,
                   [&] {
                     auto [a, b] = ed.core().buffer().pieces();
                     if (save_file_bytes(path, a, b, true) != TSaveStatus::ok) std::abort();
                   }),
         "ms", 300);

  // A million short lines: page steps and jumps through the whole text.
  {
    std::string million;
    for (int i = 0; i < 1000000; ++i) million += "(line " + std::to_string(i) + ")\n";
    TEditorCore core;
    core.load(std::vector<char>(million.begin(), million.end()));
    core.set_view_size(78, 21);
    std::vector<TEditorCore::TCellText> cells;
    auto step = [&](TMove how) {
      core.move(how, false);
      core.track_cursor();
      for (size_t y = 0; y < 21; ++y) core.line_cells(core.top_line() + y, 0, 78, cells);
    };
    report("1,000,000 lines: page down + layout", median_ms(1001, [&] { step(TMove::page_down); }),
           "ms", 2);
    // The same text in an editor window: the key handled and the screen drawn.
    auto* mw = new TEditWindow(TRect(0, 0, 80, 23), "", 2);
    mw->editor->core().load(std::vector<char>(million.begin(), million.end()));
    app.desktop->insert(mw);
    auto viewKey = [&](uint16_t code) {
      TEvent e;
      e.what = evKeyDown;
      e.keyDown.keyCode = code;
      mw->editor->handleEvent(e);
      app.redraw();
    };
    report("1,000,000 lines: page down + redraw", median_ms(1001, [&] { viewKey(kbPgDn); }), "ms",
           2);
    report("1,000,000 lines: to the end and back",
           median_ms(11,
                     [&] {
                       step(TMove::text_end);
                       step(TMove::text_start);
                     }),
           "ms", 2);
  }
  // One line of 1 MB without a line end: the layout walks the line up to the cursor.
  {
    std::string line(1u << 20, 'x');
    TEditorCore core;
    core.load(std::vector<char>(line.begin(), line.end()));
    core.set_view_size(78, 21);
    core.set_cursor(line.size(), false);
    std::vector<TEditorCore::TCellText> cells;
    report("keystroke at the end of a 1 MB line",
           median_ms(51,
                     [&] {
                       core.type_char(U'y');
                       core.track_cursor();
                       core.line_cells(0, core.left_column(), 78, cells);
                     }),
           "ms", 0);
  }
  unlink(path.c_str());
  unlink((dir + "/editor_bench_10mb.BAK").c_str());

  // Memory: a 100 MB file loaded into an editor, in a child so the peak is its own.
  std::string big = dir + "/editor_bench_100mb.lsp";
  write_file(big, make_text(100u << 20));
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    long before = peak_rss_kb();
    auto t = Clock::now();
    TEditorCore core;
    core.load(load_file_bytes(big).bytes);
    double open_ms = ms_since(t);
    core.set_cursor(core.buffer().size() / 2, false);
    core.type_char(U'x');  // the first edit opens the gap
    long after = peak_rss_kb();
    report("open 100 MB", open_ms, "ms", 0);
    report("memory for 100 MB, peak, as times its size",
           static_cast<double>(after - before) / (100 << 10), "x", 3);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  unlink(big.c_str());
  return 0;
}
