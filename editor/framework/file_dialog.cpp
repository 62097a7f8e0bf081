// TFileDialog with its file list and information pane.
#include "file_dialog.h"

#include <filesystem>
#include <system_error>

#include "button.h"
#include "history.h"
#include "input_line.h"
#include "keys.h"
#include "label.h"
#include "list_viewer.h"
#include "message_box.h"
#include "palette.h"
#include "scroll_bar.h"
#include "text.h"

namespace fs = std::filesystem;

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const would otherwise be local to this file.
const char* const kTooManyFilesText = "Слишком много файлов.";
const char* const kInvalidDriveText = "Неверный диск или каталог.";
const char* const kInvalidFileText = "Неверное имя файла.";

// The list of entries in two columns; focusing one tells the dialog.
class TFileListView : public TListViewer {
 public:
  TFileListView(const TRect& r, TScrollBar* bar) : TListViewer(r, 2, bar, nullptr) {}
  std::string getText(int item) override {
    if (item < 0 || item >= static_cast<int>(listing.entries.size())) return {};
    const TFileEntry& e = listing.entries[static_cast<size_t>(item)];
    return e.directory ? e.name + "/" : e.name;
  }
  // The base class moves the focus first, then the owner is told. The broadcast carries a pointer
  // into `listing`, or null for an index outside it, so receivers must copy the entry if they need
  // it after the next setListing.
  void focusItem(int item) override {
    TListViewer::focusItem(item);
    message(owner, evBroadcast, cmFileFocused, entry(item));
  }
  void selectItem(int item) override {
    message(owner, evBroadcast, cmFileDoubleClicked, entry(item));
  }
  // Repeats the focus broadcast when the list gains the focus, because the dialog copies an entry
  // into the name line only while the list is focused. An empty list sends nothing.
  void setState(uint16_t aState, bool enable) override {
    TListViewer::setState(aState, enable);
    if ((aState & sfFocused) && enable && range > 0) focusItem(focused);
  }
  TFileEntry* entry(int item) {
    return item >= 0 && item < static_cast<int>(listing.entries.size())
               ? &listing.entries[static_cast<size_t>(item)]
               : nullptr;
  }
  void setListing(TDirectoryListing l) {
    listing = std::move(l);
    // The old position may lie beyond the end of the new listing, so it is reset before the range
    // changes.
    focused = topItem = 0;
    setRange(static_cast<int>(listing.entries.size()));
  }
  TDirectoryListing listing;
};

// Two lines: the directory and wildcard, then the focused entry.
class TFileInfoPane : public TView {
 public:
  explicit TFileInfoPane(const TRect& r) : TView(r) { eventMask |= evBroadcast; }
  void draw() override {
    uint8_t c = getColor(cdInfoPane);
    for (int y = 0; y < size.y; ++y) {
      TDrawBuffer b(size.x);
      b.moveChar(0, U' ', c, size.x);
      if (y == 0) b.moveStr(1, path, c, size.x - 1);
      if (y == 1 && hasEntry) b.moveStr(0, fileInfoLine(entry), c);
      writeLine(0, y, size.x, 1, b);
    }
  }
  std::string path;
  TFileEntry entry;
  bool hasEntry = false;
};

TFileDialog::TFileDialog(std::string aWildCard, std::string aTitle, std::string inputName,
                         uint16_t aOptions, uint8_t histId)
    : TDialog(TRect(0, 0, 49, 19), std::move(aTitle)) {
  options |= ofCentered;
  fileName = new TInputLine(TRect(3, 3, 31, 4), 79);
  fileName->setData(aWildCard);
  insert(fileName);
  insert(new TLabel(TRect(2, 2, 3 + cstrWidth(inputName) + 1, 3), inputName, fileName));
  insert(new THistory(TRect(31, 3, 34, 4), fileName, histId));
  auto* bar = new TScrollBar(TRect(3, 14, 34, 15));
  insert(bar);
  fileList = files_ = new TFileListView(TRect(3, 6, 34, 14), bar);
  insert(fileList);
  insert(new TLabel(TRect(2, 5, 10, 6), "~Ф~айлы", fileList));

  int y = 3;
  // Buttons are two rows high and start every third row from 3. The first one requested becomes
  // the default and the rest are normal: with fdOpenButton and fdHelpButton, Open is the default
  // at row 3, Cancel is at 6 and Help at 9.
  auto button = [&](const char* text, uint16_t cmd, uint8_t buttonFlags) {
    insert(new TButton(TRect(35, y, 46, y + 2), text, cmd, buttonFlags));
    y += 3;
  };
  uint8_t def = bfDefault;
  if (aOptions & fdOpenButton) {
    button("~О~ткрыть", cmFileOpen, def);
    def = bfNormal;
  }
  if (aOptions & fdOKButton) {
    // OK sends cmFileOpen like the Open button, so a caller offering only OK still gets cmFileOpen
    // as the result.
    button("O~K~", cmFileOpen, def);
    def = bfNormal;
  }
  if (aOptions & fdReplaceButton) {
    button("~З~амена", cmFileReplace, def);
    def = bfNormal;
  }
  if (aOptions & fdClearButton) {
    button("~У~дал.", cmFileClear, def);
    def = bfNormal;
  }
  button("Отмена", cmCancel, bfNormal);
  if (aOptions & fdHelpButton) button("Помощь", cmHelp, bfNormal);

  // The pane has to exist before the readDirectory call below, which writes its path and redraws
  // it.
  infoPane = new TFileInfoPane(TRect(1, 16, 48, 18));
  insert(infoPane);

  // The wildcard may carry a directory: "src/*.lsp".
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  fs::path w(aWildCard.empty() ? "*" : aWildCard);
  std::string dir = w.has_parent_path() ? expandPath(w.parent_path().string(), cwd) : cwd;
  readDirectory(dir, w.has_filename() ? w.filename().string() : std::string(1, '*'));
  if (w.has_parent_path()) fileName->setData(wildCard_);  // the directory is in the info line
  fileName->select();
}

void TFileDialog::readDirectory(const std::string& dir, const std::string& mask) {
  // The :: selects the free function; the plain name would find this method. When it fails, the
  // method returns before changing anything, so the old directory, mask and list stay in use.
  TDirectoryListing l = ::readDirectory(dir, mask);
  if (!l.ok) {
    messageBox(kInvalidDriveText, mfError | mfOKButton);
    return;
  }
  directory_ = dir;
  wildCard_ = mask;
  // Kept aside because the listing is moved away before the message, which is shown last, when the
  // list is already filled.
  bool truncated = l.truncated;
  files_->setListing(std::move(l));
  infoPane->path = directory_;
  if (directory_ != "/") infoPane->path += '/';
  infoPane->path += wildCard_;
  focusedEntry(files_->entry(0));
  if (truncated) messageBox(kTooManyFilesText, mfWarning | mfOKButton);
}

void TFileDialog::focusedEntry(const TFileEntry* e) {
  infoPane->hasEntry = e != nullptr;
  // Copied, so the pane does not depend on the listing the pointer leads into. A null entry, as
  // from an empty list, blanks the second line.
  if (e) infoPane->entry = *e;
  infoPane->drawView();
}

std::string TFileDialog::nameLineFor(const TFileEntry& e) const {
  if (!e.directory) return e.name;
  std::string text = e.name;
  text += '/';
  text += wildCard_;
  return text;
}

std::string TFileDialog::getFileName() const { return expandPath(fileName->getData(), directory_); }

void TFileDialog::handleEvent(TEvent& event) {
  TDialog::handleEvent(event);
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmFileOpen:
      case cmFileReplace:
      case cmFileClear:
        endModal(event.message.command);
        clearEvent(event);
        break;
    }
  } else if (event.what == evBroadcast) {
    if (event.message.command == cmFileFocused) {
      auto* e = static_cast<TFileEntry*>(event.message.infoPtr);
      focusedEntry(e);
      // The information line follows every focus broadcast, but the name line changes only while
      // the list has the focus, so re-reading the directory from the name line does not overwrite
      // it with the first entry.
      if (e && fileList->getState(sfFocused)) fileName->setData(nameLineFor(*e));
    } else if (event.message.command == cmFileDoubleClicked) {
      if (auto* e = static_cast<TFileEntry*>(event.message.infoPtr))
        fileName->setData(nameLineFor(*e));
      // The double click fills the name line and then queues a cmDefault broadcast, leaving it to
      // the default button to act on the name.
      TEvent d;
      d.what = evBroadcast;
      d.message.command = cmDefault;
      putEvent(d);
      clearEvent(event);
    }
  }
}

// Decides what the typed name means. A wildcard or a directory re-reads the list and returns
// false, which keeps the dialog open; an unusable name shows a message and returns false; only a
// file name in an existing directory returns true.
bool TFileDialog::valid(uint16_t command) {
  if (command == cmCancel || command == cmValid || command == cmReleasedFocus) {
    return TDialog::valid(command);
  }
  std::string name = fileName->getData();
  // An empty line counts as "*" and so lists the current directory unfiltered.
  std::string full = expandPath(name.empty() ? "*" : name, directory_);
  fs::path p(full);
  std::error_code ec;
  // Only the last component is tested here; wildcards in the directory part are caught further
  // down.
  if (hasWildcards(p.filename().string())) {
    std::string dir = p.parent_path().string();
    if (!fs::is_directory(dir, ec)) {
      messageBox(kInvalidDriveText, mfError | mfOKButton);
      return false;
    }
    readDirectory(dir, p.filename().string());
    fileName->setData(wildCard_);
    fileName->select();
    return false;
  }
  if (fs::is_directory(p, ec)) {
    // A directory without a mask keeps the current one: "src" typed while "*.lsp" is in force
    // lists the .lsp entries of src.
    readDirectory(full, wildCard_);
    fileName->setData(wildCard_);
    fileName->select();
    return false;
  }
  // The size is in bytes, not characters: in UTF-8 a name of 128 Cyrillic letters takes 256 and is
  // refused.
  if (p.filename().string().size() > 255) {
    messageBox(kInvalidFileText, mfError | mfOKButton);
    return false;
  }
  // The last component has no wildcards by now, so one found in `full` sits in a directory name.
  // The file itself need not exist, only its directory, which lets the dialog name a new file to
  // save.
  if (hasWildcards(full) || !fs::is_directory(p.parent_path(), ec)) {
    messageBox(hasWildcards(full) ? kInvalidFileText : kInvalidDriveText, mfError | mfOKButton);
    return false;
  }
  fileName->setData(full);
  return true;
}
