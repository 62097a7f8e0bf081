// Benchmark of the view layer: how long drawing the whole view tree into the screen grid takes
// at 200x60 with nine windows, a menu and a status line, and how long one key takes from the
// event to the drawn grid (the terminal then writes only the cells that changed).
#include <chrono>
#include <cstdio>

#include "desktop.h"
#include "keys.h"
#include "program.h"
#include "window.h"

namespace {

double microseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

int main() {
  THeadlessSource source({200, 60});
  TApplication app(source);
  app.initViews();
  for (int i = 0; i < 9; ++i) {
    auto* w = new TWindow(TRect(i * 4, i * 2, 120 + i * 4, 40 + i * 2), "Окно", i + 1);
    w->options |= ofTileable;
    app.desktop->insert(w);
  }
  const int rounds = 2000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) app.redraw();
  auto t1 = std::chrono::steady_clock::now();
  std::printf("full redraw of the view tree at 200x60: %.1f us\n", microseconds(t1 - t0) / rounds);

  // A key that switches windows, then the redraw that shows it.
  for (int i = 0; i < rounds; ++i) {
    source.key(kbF6);
    source.command(cmNext);
  }
  source.key(kbAltX);
  auto t2 = std::chrono::steady_clock::now();
  app.run();
  auto t3 = std::chrono::steady_clock::now();
  std::printf("one event handled and the screen redrawn: %.1f us\n",
              microseconds(t3 - t2) / (2 * rounds + 1));
  return 0;
}
