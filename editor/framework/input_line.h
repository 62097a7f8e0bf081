// A one-line text field: typing, editing keys, selection, scrolling with arrows at the ends,
// insert and overwrite, pasting. The text is kept as characters, at most maxLen of them.
#pragma once

#include <string>

#include "view.h"

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int aMaxLen);
  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(uint16_t aState, bool enable) override;
  std::string getData() const;
  void setData(std::string_view utf8);
  void selectAll(bool enable);

  std::u32string data;
  int maxLen;
  int curPos = 0;
  int firstPos = 0;
  int selStart = 0;
  int selEnd = 0;

 private:
  void insertText(std::u32string_view text);
  void deleteSelection();
  void adjustFirst();
  int columnOf(int pos) const;  // display columns of data[firstPos..pos)
  int posAtColumn(int col) const;
};
