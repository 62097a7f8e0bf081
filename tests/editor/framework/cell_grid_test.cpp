// The cell grid: clipped text, wide characters, fills, and the text form of rows.
#include "cell_grid.h"

#include <gtest/gtest.h>

namespace {

// Exercises TCellGrid through its public calls and reads the result back as rows of UTF-8 text,
// rows of hexadecimal attributes, or single cells. Each test builds its own grid, so no state
// passes between them. A wide character takes two cells, the second with ch 0, and the tests check
// that clipping, overwriting and filling leave no lone half behind.
TEST(CellGrid, StartsBlankInLightGreyOnBlack) {
  TCellGrid grid(4, 2);
  EXPECT_EQ(grid.row_text(1), "    ");
  EXPECT_EQ(grid.row_attrs(1), "07070707");
}

TEST(CellGrid, TextIsClippedAtBothEndsAndCountsItsColumns) {
  TCellGrid grid(6, 1);
  // Column -2 cuts off the first two letters, yet the result is 4: the width of the whole text,
  // not of the part drawn.
  EXPECT_EQ(grid.put_text(-2, 0, "Файл", 0x70), 4);
  EXPECT_EQ(grid.row_text(0), "йл    ");
  EXPECT_EQ(grid.put_text(4, 0, "Окно", 0x74), 4);
  EXPECT_EQ(grid.row_text(0), "йл  Ок");
  EXPECT_EQ(grid.row_attrs(0), "707007077474");
  EXPECT_EQ(grid.put_text(0, 5, "off the grid", 0x70), 12);
  EXPECT_EQ(grid.put_text(0, -1, "off the grid", 0x70), 12);
}

TEST(CellGrid, WideCharactersTakeTwoCells) {
  TCellGrid grid(5, 1);
  EXPECT_EQ(grid.put_text(0, 0, "漢a字", 0x1F), 5);
  EXPECT_EQ(grid.at(0, 0).ch, U'漢');
  EXPECT_EQ(grid.at(1, 0).ch, 0u);
  EXPECT_EQ(grid.at(3, 0).ch, U'字');
  EXPECT_EQ(grid.at(4, 0).ch, 0u);
  EXPECT_EQ(grid.row_text(0), "漢a字");
}

TEST(CellGrid, AWideCharacterThatDoesNotFitIsABlank) {
  TCellGrid grid(3, 1);
  grid.put_text(2, 0, "漢", 0x1F);
  EXPECT_EQ(grid.row_text(0), "   ");
  EXPECT_EQ(grid.at(2, 0).attr, 0x1F);
  grid.put_text(-1, 0, "字", 0x2F);
  EXPECT_EQ(grid.at(0, 0).ch, U' ');
  EXPECT_EQ(grid.at(0, 0).attr, 0x2F);
}

TEST(CellGrid, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
  TCellGrid grid(4, 1);
  grid.put_text(0, 0, "漢字", 0x1F);
  grid.put_char(1, 0, U'x', 0x70);  // the second half of 漢
  EXPECT_EQ(grid.row_text(0), " x字");
  grid.put_char(2, 0, U'y', 0x70);  // the first half of 字
  EXPECT_EQ(grid.row_text(0), " xy ");
  for (int x = 0; x < 4; ++x) EXPECT_NE(grid.at(x, 0).ch, 0u);
  grid.put_text(0, 0, "漢字", 0x1F);
  // The fill covers columns 1 and 2, one half of each wide character, so columns 0 and 3 turn
  // blank.
  grid.fill(1, 0, 2, 1, TCell{U'░', 0x17});
  EXPECT_EQ(grid.row_text(0), " ░░ ");
}

TEST(CellGrid, ControlAndZeroWidthCharacters) {
  TCellGrid grid(4, 1);
  // Tab one cell, combining U+0301 none, the stray 0xFF one replacement character: 1 + 1 + 1 + 0 +
  // 1 = 4.
  EXPECT_EQ(grid.put_text(0, 0, "a\tb\xCC\x81\xFF", 0x07), 4);
  EXPECT_EQ(grid.row_text(0), "a b\uFFFD");
}

TEST(CellGrid, FillIsClipped) {
  TCellGrid grid(3, 3);
  grid.fill(-1, 1, 10, 10, TCell{U'#', 0x4E});
  EXPECT_EQ(grid.row_text(0), "   ");
  EXPECT_EQ(grid.row_text(1), "###");
  EXPECT_EQ(grid.row_attrs(2), "4E4E4E");
}

TEST(CellGrid, ResizeBlanksEverything) {
  TCellGrid grid(2, 1);
  grid.put_text(0, 0, "ab", 0x70);
  grid.resize(3, 2);
  EXPECT_EQ(grid.width(), 3);
  EXPECT_EQ(grid.height(), 2);
  EXPECT_EQ(grid.row_text(0), "   ");
  // A negative width counts as 0.
  grid.resize(-1, 5);
  EXPECT_EQ(grid.width(), 0);
}

}  // namespace
