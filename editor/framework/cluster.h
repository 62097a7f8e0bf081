// Clusters of choices: check boxes ([X], each item on or off, a bit per item) and radio buttons
// ((•), one item chosen). Items run down the columns; Space, a click or a hot letter presses.
#pragma once

#include <string>
#include <vector>

#include "view.h"

class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, std::vector<std::string> aStrings);
  void draw() override;
  void handleEvent(TEvent& event) override;
  virtual bool mark(int item) = 0;
  virtual void press(int item) = 0;
  virtual void movedTo(int) {}
  virtual const char* icon() const = 0;  // five columns, the mark going in the third
  virtual char32_t marker() const = 0;
  int findSel(TPoint local) const;

  std::vector<std::string> strings;
  uint32_t value = 0;
  int sel = 0;

 private:
  int columnWidth() const;
  TPoint itemPos(int item) const;
};

class TCheckBoxes : public TCluster {
 public:
  using TCluster::TCluster;
  // One bit per item: items past the 32nd cannot be checked.
  bool mark(int item) override { return item >= 0 && item < 32 && (value & (1u << item)); }
  void press(int item) override {
    if (item >= 0 && item < 32) value ^= 1u << item;
  }
  const char* icon() const override { return " [ ] "; }
  char32_t marker() const override { return U'X'; }
};

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;
  bool mark(int item) override { return value == static_cast<uint32_t>(item); }
  void press(int item) override { value = static_cast<uint32_t>(item); }
  void movedTo(int item) override { value = static_cast<uint32_t>(item); }
  const char* icon() const override { return " ( ) "; }
  char32_t marker() const override { return U'•'; }
};
