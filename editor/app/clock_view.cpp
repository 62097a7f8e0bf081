// The clock view of the menu line.
#include "app/clock_view.h"

#include <chrono>
#include <cstdio>

#include "palette.h"

namespace {

std::tm localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

TClockView::TClockView(const TRect& bounds, std::function<std::tm()> now)
    : TView(bounds), now_(now ? std::move(now) : localNow) {
  growMode = gfGrowLoX | gfGrowHiX;  // stays over the right end of the menu line
}

void TClockView::draw() {
  uint8_t c = getColor(cpMenuNormal);
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', c, size.x);
  b.moveStr(0, text_, c);
  writeLine(0, 0, size.x, 1, b);
}

void TClockView::update() {
  std::tm tm = now_();
  if (tm.tm_sec == lastSecond_) return;
  lastSecond_ = tm.tm_sec;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour % 100, tm.tm_min % 100,
                tm.tm_sec % 100);
  text_ = buf;
  drawView();
}

int TClockView::msToNextSecond() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
  return static_cast<int>(1000 - ms) + 5;  // a little past the change, never just before it
}
