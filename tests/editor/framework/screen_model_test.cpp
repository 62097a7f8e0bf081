// The screen model: what a program's output leaves on a screen.
#include "screen_model.h"

#include <gtest/gtest.h>

namespace {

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
  EXPECT_EQ(model.cursor(), (TPoint{3, 0}));
  EXPECT_EQ(model.grid().row_text(1), "    ");
  model.feed("e");
  EXPECT_EQ(model.grid().row_text(1), "e   ");
  model.feed("\r\nЖ漢");
  EXPECT_EQ(model.grid().row_text(1), "Ж漢 ");
}

TEST(ScreenModel, CursorMovesAndErasing) {
  TScreenModel model(6, 3);
  model.feed("aaaaaa\r\nbbbbbb\r\ncccccc");
  model.feed("\x1B[2;3H\x1B[K");
  EXPECT_EQ(model.grid().row_text(1), "bb    ");
  model.feed("\x1B[1;4H\x1B[1K");
  EXPECT_EQ(model.grid().row_text(0), "    aa");
  model.feed("\x1B[3;2H\x1B[2P");
  EXPECT_EQ(model.grid().row_text(2), "cccc  ");
  model.feed("\x1B[3;1H\x1B[2@");
  EXPECT_EQ(model.grid().row_text(2), "  cccc");
  model.feed("\x1B[H\x1B[2J");
  for (int y = 0; y < 3; ++y) EXPECT_EQ(model.grid().row_text(y), "      ");
}

TEST(ScreenModel, ColoursBecomePcAttributes) {
  TScreenModel model(6, 1);
  model.feed("\x1B[1;33;44mY\x1B[0m.\x1B[7mR\x1B[m\x1B[91;100mb\x1B[38;5;2mg");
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
  EXPECT_EQ(model.cursor(), (TPoint{1, 1}));
}

TEST(ScreenModel, SplitSequencesAndCharactersAreJoined) {
  const std::string bytes = "\x1B[31mЖ\x1B[2;2Hz";
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    TScreenModel model(3, 2);
    model.feed(bytes.substr(0, cut));
    model.feed(bytes.substr(cut));
    EXPECT_EQ(model.grid().row_text(0), "Ж  ");
    EXPECT_EQ(model.grid().row_text(1), " z ");
    EXPECT_EQ(model.grid().at(0, 0).attr, 0x04);
  }
}

}  // namespace
