// Lists: TListViewer shows numbered items in one or more columns with a focused item, follows
// and drives its scroll bars; TListBox holds a list of texts.
#pragma once

#include <string>
#include <vector>

#include "view.h"

class TScrollBar;

class TListViewer : public TView {
 public:
  TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);
  void draw() override;
  void handleEvent(TEvent& event) override;
  void changeBounds(const TRect& bounds) override;
  void setState(uint16_t aState, bool enable) override;
  virtual std::string getText(int item);
  virtual bool isSelected(int item) { return item == focused; }
  virtual void focusItem(int item);
  virtual void selectItem(int item);  // Space or a double click: broadcasts cmListItemSelected
  void focusItemNum(int item);        // focuses, clamped to the range
  void setRange(int aRange);

  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  int numCols;
  int topItem = 0;
  int focused = 0;
  int range = 0;
  uint16_t listNormal, listFocused, listSelected, listDivider;  // roles

 protected:
  void updateScrollBars();
};

class TListBox : public TListViewer {
 public:
  TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar);
  std::string getText(int item) override;
  void newList(std::vector<std::string> aList);
  const std::vector<std::string>& list() const { return items_; }

 private:
  std::vector<std::string> items_;
};
