// Golden-screen dumps and comparison.
#include "golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "utf8.h"

// Collects one row as UTF-8. A negative width means up to the right edge, and a width that runs
// past the edge is cut. Cells holding 0 add nothing, so the result can have fewer characters than
// w.
std::string rowText(const TCellGrid& grid, int y, int x, int w) {
  if (w < 0) w = grid.width() - x;
  std::string out;
  for (int i = x; i < x + w && i < grid.width(); ++i) {
    char32_t c = grid.at(i, y).ch;
    if (c != 0) utf8_append(out, c);
  }
  return out;
}

std::string dumpScreen(const TCellGrid& grid, TRect region) {
  // Clips the local copy to the grid, so the loops stay in range and the header gives the clipped
  // size: TRect(15, 3, 66, 19) on a large enough grid gives "text 51x16".
  region.intersect(TRect(0, 0, grid.width(), grid.height()));
  std::ostringstream out;
  out << "text " << region.width() << "x" << region.height() << "\n";
  for (int y = region.a.y; y < region.b.y; ++y)
    out << "|" << rowText(grid, y, region.a.x, region.width()) << "|\n";
  out << "attributes\n";
  static const char* hex = "0123456789ABCDEF";
  for (int y = region.a.y; y < region.b.y; ++y) {
    out << "|";
    for (int x = region.a.x; x < region.b.x; ++x) {
      uint8_t a = grid.at(x, y).attr;
      // Two hex digits per cell, high half first: 0x1F is written as 1F.
      out << hex[a >> 4] << hex[a & 15];
    }
    out << "|\n";
  }
  return out.str();
}

std::string dumpScreen(const TCellGrid& grid) {
  return dumpScreen(grid, TRect(0, 0, grid.width(), grid.height()));
}

std::string compareGolden(const std::string& name, const std::string& dump) {
  std::string path = std::string(GOLDEN_DIR) + "/" + name + ".txt";
  // Any value counts, even an empty one. The dump is then written without being compared, so the
  // caller sees a match.
  if (std::getenv("UPDATE_GOLDEN")) {
    std::ofstream(path) << dump;
    return {};
  }
  std::ifstream in(path);
  if (!in) return "missing golden file " + path + "; got:\n" + dump;
  std::stringstream want;
  want << in.rdbuf();
  if (want.str() == dump) return {};
  std::istringstream a(want.str()), b(dump);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ga = static_cast<bool>(std::getline(a, la));
    bool gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) break;
    // Differing flags mean that one text ended before the other.
    if (la != lb || ga != gb)
      return name + ": line " + std::to_string(line) + " differs\n  want: " + la +
             "\n  got:  " + lb + "\nwhole screen:\n" + dump;
  }
  // Reached when the lines agree but the texts do not, as when just one ends in a newline.
  return name + ": differs";
}
