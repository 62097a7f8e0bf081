// TStaticText drawing.
#include "static_text.h"

#include "palette.h"
#include "text.h"

// Lays its text out afresh for the current width at each draw and paints it row by row, blanking
// unused cells.
TStaticText::TStaticText(const TRect& bounds, std::string aText)
    : TView(bounds), text(std::move(aText)) {
  growMode |= gfGrowHiX;
}

void TStaticText::draw() {
  uint8_t c = getColor(cdStaticText);
  std::vector<TTextLine> lines = layoutText(text, size.x);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b(size.x);
    b.moveChar(0, U' ', c, size.x);
    if (y < static_cast<int>(lines.size())) {
      const TTextLine& l = lines[static_cast<size_t>(y)];
      // A 6-cell line in a 20-cell view starts at column 7.
      int x = l.centred ? (size.x - textWidth(l.text)) / 2 : 0;
      b.moveStr(x < 0 ? 0 : x, l.text, c);
    }
    writeLine(0, y, size.x, 1, b);
  }
}
