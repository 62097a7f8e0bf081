// The screen model: what a program's output leaves on a screen.
#include "screen_model.h"

#include <gtest/gtest.h>

namespace {

// Feeds a small TScreenModel bytes as a terminal would get them, then compares rows, attributes
// and cursor with what should be visible. Rows read back padded with blanks to the full width, and
// cursor points are x, y from zero, while positions inside escape sequences are row;column from
// one. State carries over between feed calls, so later checks in a test build on earlier output.
// The last tests start from a Linux console dump instead of an empty screen.
TEST(ScreenModel, TextLineEndsAndScrolling) {
  TScreenModel model(10, 3);
  model.feed("> (+ 1 2)\r\n3\r\n> ");
  EXPECT_EQ(model.grid().row_text(0), "> (+ 1 2) ");
  EXPECT_EQ(model.grid().row_text(1), "3         ");
  EXPECT_EQ(model.grid().row_text(2), ">         ");
  EXPECT_EQ(model.cursor(), (TPoint{2, 2}));
  model.feed("x\r\nnext");
  EXPECT_EQ(model.grid().row_text(0), "3         ");
  EXPECT_EQ(model.grid().row_text(2), "next      ");
}

TEST(ScreenModel, WrapsAtTheLastColumnOnlyWhenMoreComes) {
  TScreenModel model(4, 2);
  model.feed("abcd");
  // A full row leaves the cursor on its last column; the wrap waits for the next character, so
  // "abcd" alone doesn't touch row 1.
  EXPECT_EQ(model.cursor(), (TPoint{3, 0}));
  EXPECT_EQ(model.grid().row_text(1), "    ");
  model.feed("e");
  EXPECT_EQ(model.grid().row_text(1), "e   ");
  // The line feed on the bottom row scrolls first. Then Ж takes one cell and 漢 two, which leaves
  // one blank of the four.
  model.feed("\r\nЖ漢");
  EXPECT_EQ(model.grid().row_text(1), "Ж漢 ");
}

TEST(ScreenModel, CursorMovesAndErasing) {
  TScreenModel model(6, 3);
  model.feed("aaaaaa\r\nbbbbbb\r\ncccccc");
  // 2;3 is x 2, y 1. Erasing to the end of the line includes the cursor's cell, so two b's stay.
  model.feed("\x1B[2;3H\x1B[K");
  EXPECT_EQ(model.grid().row_text(1), "bb    ");
  // Erasing from the start also includes the cursor's cell: x 3 clears four cells and leaves two.
  model.feed("\x1B[1;4H\x1B[1K");
  EXPECT_EQ(model.grid().row_text(0), "    aa");
  model.feed("\x1B[3;2H\x1B[2P");
  EXPECT_EQ(model.grid().row_text(2), "cccc  ");
  // Inserted blanks push the row right, and what passes the edge is lost: here just the two blanks
  // left by the deletion before.
  model.feed("\x1B[3;1H\x1B[2@");
  EXPECT_EQ(model.grid().row_text(2), "  cccc");
  model.feed("\x1B[H\x1B[2J");
  for (int y = 0; y < 3; ++y) EXPECT_EQ(model.grid().row_text(y), "      ");
}

TEST(ScreenModel, ColoursBecomePcAttributes) {
  TScreenModel model(6, 1);
  model.feed("\x1B[1;33;44mY\x1B[0m.\x1B[7mR\x1B[m\x1B[91;100mb\x1B[38;5;2mg");
  // Two hex digits a cell, background first. Bold yellow on blue is 1E, a reset 07, reverse 70,
  // bright red on bright black 8C. The g changes only the foreground, so it keeps background 8 and
  // gives 82; the untouched last cell is 07.
  EXPECT_EQ(model.grid().row_attrs(0), "1E07708C8207");
  EXPECT_EQ(model.grid().row_text(0), "Y.Rbg ");
}

TEST(ScreenModel, UnknownAndPrivateSequencesShowNothing) {
  TScreenModel model(8, 1);
  model.feed("\x1B[?25l\x1B]0;title\x07\x1B(B\x1B[1 qok\x1B]2;x\x1B\\!");
  EXPECT_EQ(model.grid().row_text(0), "ok!     ");
}

TEST(ScreenModel, ScrollingRegionAndInsertDeleteLines) {
  TScreenModel model(3, 4);
  model.feed("111\r\n222\r\n333\r\n444");
  model.feed("\x1B[2;3r\x1B[3;1H\r\n");  // a line feed at the region's bottom scrolls it
  EXPECT_EQ(model.grid().row_text(0), "111");
  EXPECT_EQ(model.grid().row_text(1), "333");
  EXPECT_EQ(model.grid().row_text(2), "   ");
  EXPECT_EQ(model.grid().row_text(3), "444");
  // With the region reset, the inserted line moves the whole screen down and 444 drops off the
  // bottom.
  model.feed("\x1B[r\x1B[1;1H\x1B[L");
  EXPECT_EQ(model.grid().row_text(0), "   ");
  EXPECT_EQ(model.grid().row_text(1), "111");
  model.feed("\x1B[M");
  EXPECT_EQ(model.grid().row_text(0), "111");
}

TEST(ScreenModel, ResizeKeepsTheTopLeft) {
  TScreenModel model(4, 2);
  model.feed("abcd\r\nefgh");
  model.resize(2, 3);
  EXPECT_EQ(model.grid().row_text(0), "ab");
  EXPECT_EQ(model.grid().row_text(1), "ef");
  EXPECT_EQ(model.grid().row_text(2), "  ");
  // The cursor stood at x 3, outside the new width of 2, and is pulled back to the last column.
  EXPECT_EQ(model.cursor(), (TPoint{1, 1}));
}

TEST(ScreenModel, SplitSequencesAndCharactersAreJoined) {
  const std::string bytes = "\x1B[31mЖ\x1B[2;2Hz";
  // Tries each cut, including those inside an escape sequence and between the two UTF-8 bytes of
  // Ж.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    TScreenModel model(3, 2);
    model.feed(bytes.substr(0, cut));
    model.feed(bytes.substr(cut));
    EXPECT_EQ(model.grid().row_text(0), "Ж  ");
    EXPECT_EQ(model.grid().row_text(1), " z ");
    EXPECT_EQ(model.grid().at(0, 0).attr, 0x04);
  }
}

TEST(ScreenModel, TakesALinuxConsoleScreen) {
  // Two rows of three cells, the cursor at column 1 of row 1.
  std::string vcsa = {2, 3, 1, 1};
  std::string vcsu;
  const char32_t text[] = {U'a', U'Ж', U'░', U'b', U' ', U'c'};
  const uint8_t attrs[] = {0x1E, 0x1E, 0x71, 0x70, 0x74, 0x07};
  for (int i = 0; i < 6; ++i) {
    vcsa += '?';  // the font's glyph number, not used
    vcsa += static_cast<char>(attrs[i]);
    // Characters go in a parallel dump, four bytes a cell in the machine's own byte order.
    vcsu.append(reinterpret_cast<const char*>(&text[i]), 4);
  }
  TScreenModel model(80, 25);
  ASSERT_TRUE(model.load_console(vcsa, vcsu));
  EXPECT_EQ(model.grid().width(), 3);
  EXPECT_EQ(model.grid().row_text(0), "aЖ░");
  EXPECT_EQ(model.grid().row_attrs(0), "1E1E71");
  EXPECT_EQ(model.grid().row_text(1), "b c");
  EXPECT_EQ(model.grid().row_attrs(1), "707407");
  EXPECT_EQ(model.cursor(), (TPoint{1, 1}));
  // Output goes on from there.
  model.feed("x");
  EXPECT_EQ(model.grid().row_text(1), "bxc");
}

TEST(ScreenModel, AConsoleScreenThatDoesNotFitIsRefused) {
  TScreenModel model(4, 1);
  model.feed("keep");
  // The header announces 2 rows of 3 cells, which need 12 bytes after it, but two follow. The
  // character dump has its full 24 bytes, so the first dump alone causes the refusal.
  EXPECT_FALSE(model.load_console(std::string("\x02\x03\x00\x00"
                                              "ab",
                                              6),
                                  std::string(24, '\0')));
  // Now the first dump is complete for one cell, but its character has two bytes instead of four.
  EXPECT_FALSE(model.load_console(std::string("\x01\x01\x00\x00"
                                              "a\x07",
                                              6),
                                  "ab"));
  EXPECT_FALSE(model.load_console("", ""));
  EXPECT_EQ(model.grid().row_text(0), "keep");
}

}  // namespace
