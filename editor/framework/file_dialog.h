// The file dialog: a name line with its label and history, the list of files and directories
// that match the wildcard, the information line of the focused entry, and the buttons the
// options ask for. Typing a wildcard re-reads the list, a directory name changes into it, and
// a file name ends the dialog; getFileName() then gives the full path.
#pragma once

#include <string>

#include "dialog.h"
#include "file_list.h"

class TInputLine;
class TListViewer;
class TFileInfoPane;
class TFileListView;

enum : uint16_t {
  fdOKButton = 0x0001,
  fdOpenButton = 0x0002,
  fdReplaceButton = 0x0004,
  fdClearButton = 0x0008,
  fdHelpButton = 0x0010,
};

// The texts of the dialog's messages.
extern const char* const kTooManyFilesText;
extern const char* const kInvalidDriveText;
extern const char* const kInvalidFileText;

class TFileDialog : public TDialog {
 public:
  TFileDialog(std::string aWildCard, std::string aTitle, std::string inputName, uint16_t aOptions,
              uint8_t histId);
  void handleEvent(TEvent& event) override;
  bool valid(uint16_t command) override;
  std::string getFileName() const;
  // Lists `dir` with `mask` (the "too many files" message when the list is cut).
  void readDirectory(const std::string& dir, const std::string& mask);
  const std::string& directory() const { return directory_; }
  const std::string& wildCard() const { return wildCard_; }

  TInputLine* fileName;
  TListViewer* fileList;
  TFileInfoPane* infoPane;

 private:
  void focusedEntry(const TFileEntry* e);
  std::string nameLineFor(const TFileEntry& e) const;  // "name" or "dir/wildcard"
  TFileListView* files_;
  std::string directory_;
  std::string wildCard_;
};
