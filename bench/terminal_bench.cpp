// The terminal layer's benchmark program, driven by bench/terminal in a pseudo-terminal:
//   full N      N full repaints of a desktop-like screen (as after the screen was lost)
//   changed N   N repaints where every cell changed
//               (both print the microseconds per repaint)
//   keys        echoes each key typed into the top row and draws, until 'q'
//   idle        a clock updated once a second, until 'q'; prints the CPU time used
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cell_grid.h"
#include "event.h"
#include "terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A screen like the editor's: a menu bar, a shaded desktop, a window with text, a status line.
void desktop(TCellGrid& grid, int variant) {
  const int w = grid.width(), h = grid.height();
  grid.fill(0, 0, w, h, TCell{U'░', 0x71});
  grid.fill(0, 0, w, 1, TCell{U' ', 0x70});
  grid.put_text(2, 0, "Файл  Редактор  Поиск  Инструментарий  Окно  Помощь", 0x70);
  grid.fill(0, h - 1, w, 1, TCell{U' ', 0x70});
  grid.put_text(1, h - 1, "F1 Помощь  Alt+X Выход  F2 Сохранить  F3 Открыть", 0x70);
  grid.fill(2, 2, w - 4, h - 5, TCell{U' ', 0x1E});
  for (int y = 3; y < h - 4; ++y) {
    char line[64];
    std::snprintf(line, sizeof line, "(defun f%d (x) (* x %d)) ; строка", y + variant, y);
    grid.put_text(4, y, line, 0x1E);
  }
}

// Every cell differs from the last picture: the worst case for a repaint.
void noise(TCellGrid& grid, int variant) {
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      const int k = x + y + variant;
      grid.put_char(x, y, static_cast<char32_t>(U'a' + k % 26), static_cast<uint8_t>(k % 128));
    }
  }
}

double micros_since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? std::atoi(argv[2]) : 0;
  TTerminal terminal;
  std::string error;
  if (!terminal.start(error)) {
    std::fprintf(stderr, "terminal_bench: %s\n", error.c_str());
    return 1;
  }
  const TPoint size = terminal.size();
  TCellGrid grid(size.x, size.y);
  desktop(grid, 0);
  terminal.draw(grid);
  std::string report;
  char line[160];
  if (mode == "full" || mode == "changed") {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      if (mode == "full") {
        terminal.invalidate();
      } else {
        noise(grid, i);
      }
      terminal.draw(grid);
    }
    std::snprintf(line, sizeof line, "size %dx%d us %.1f\n", size.x, size.y,
                  count > 0 ? micros_since(start) / count : 0.0);
    report = line;
  } else if (mode == "keys" || mode == "idle") {
    const double cpu_start = cpu_seconds();
    const auto wall_start = Clock::now();
    TEvent event;
    std::vector<double> update_us;  // from a key's event to the end of its draw
    for (;;) {
      const bool got = terminal.wait_event(event, mode == "idle" ? 1000 : -1);
      const auto got_at = Clock::now();
      if (got) {
        if (event.what != evKeyDown) continue;
        if (event.keyDown.charCode == U'q') break;
        grid.put_char(0, 0, event.keyDown.charCode, 0x70);
      } else {
        const std::time_t now = std::time(nullptr);
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M:%S", std::localtime(&now));
        grid.put_text(size.x - 8, 0, clock, 0x70);
      }
      terminal.draw(grid);
      if (got) update_us.push_back(micros_since(got_at));
    }
    std::sort(update_us.begin(), update_us.end());
    const double median = update_us.empty() ? 0 : update_us[update_us.size() / 2];
    const double p95 = update_us.empty() ? 0 : update_us[update_us.size() * 95 / 100];
    std::snprintf(line, sizeof line, "cpu %.6f wall %.3f update_median %.1f update_p95 %.1f\n",
                  cpu_seconds() - cpu_start, micros_since(wall_start) / 1e6, median, p95);
    report = line;
  }
  terminal.stop();
  std::fputs(report.c_str(), stderr);
  return 0;
}
