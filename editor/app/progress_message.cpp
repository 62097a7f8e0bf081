// The progress message row.
#include "app/progress_message.h"

#include "app/lisp_commands.h"
#include "cell_grid.h"
#include "commands.h"
#include "view.h"

// Gives a long-running command a one-line notice: progressText() picks the words for a code, and
// writeProgressRow() paints them over the bottom row. An empty text means that there is nothing to
// paint.
std::string progressText(uint16_t code, const std::string& name, const std::string& title) {
  switch (code) {
    case cmCheckBrackets:
      return "Идет проверка скобок";
    case cmHelp:
      return "Идет поиск нужной информации...";
    case cmSave:
      return "Идет запись файла " + title;
    case pmLoadingFile:
      return "Загружается файл " + name;
    default:
      return {};
  }
}

void writeProgressRow(TCellGrid& screen, const std::string& text) {
  int w = screen.width();
  int y = screen.height() - 1;
  // A screen without columns or rows has no bottom row to write to.
  if (w <= 0 || y < 0) return;
  TDrawBuffer b(w);
  // Blanks the whole row first, so nothing of the status line shows through; the text then starts
  // at column 1.
  b.moveChar(0, U' ', kProgressAttr, w);
  b.moveCStr(1, text, kProgressAttr, kProgressHotAttr);
  for (int x = 0; x < w; ++x) screen.at(x, y) = b[x];
}
