// The change-directory dialog: the directory name with its history, the tree from the top
// ("Диски ") through the current path to its subdirectories, and the buttons OK (change to the
// named directory), Change (re-root the tree at the focused entry), Revert (back to the
// directory at opening) and, on request, Help.
#pragma once

#include <string>
#include <vector>

#include "dialog.h"

class TInputLine;
class TDirListView;
class TListViewer;

enum : uint16_t {
  cdNormal = 0x0000,
  cdNoLoadDir = 0x0001,
  cdHelpButton = 0x0002,
};

extern const char* const kInvalidDirText;

class TChDirDialog : public TDialog {
 public:
  TChDirDialog(uint16_t aOptions, uint8_t histId);
  void handleEvent(TEvent& event) override;
  bool valid(uint16_t command) override;
  // Shows the tree for `dir`.
  void setUpTree(const std::string& dir);

  TInputLine* dirInput;
  TListViewer* dirList;

 private:
  TDirListView* tree_;
  std::string original_;
};
