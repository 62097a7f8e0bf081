// TChDirDialog and its directory tree.
#include "chdir_dialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "button.h"
#include "file_list.h"
#include "history.h"
#include "input_line.h"
#include "label.h"
#include "list_viewer.h"
#include "message_box.h"
#include "scroll_bar.h"
#include "text.h"

namespace fs = std::filesystem;

// Lets the user choose a directory and makes it the process's current one. The tree keeps a
// display text and a path per line; moving through it while focused broadcasts cmDirSelection,
// which copies the path into the input line. Selecting a line or pressing the change button
// rebuilds the tree through setUpTree. The process's directory stays as it was until valid
// receives cmOK.
const char* const kInvalidDirText = "Неправильный каталог.";

// One line per entry: the drives line, each directory of the path, then the subdirectories of
// the last one, drawn as a tree.
class TDirListView : public TListViewer {
 public:
  TDirListView(const TRect& r, TScrollBar* bar) : TListViewer(r, 1, nullptr, bar) {}
  struct Entry {
    std::string text;
    std::string path;
  };
  std::string getText(int item) override {
    return item >= 0 && item < static_cast<int>(entries.size())
               ? entries[static_cast<size_t>(item)].text
               : std::string();
  }
  // The base class runs first so that focusedPath already gives the new item when the dialog
  // handles the broadcast. Without the focus, the tree does not announce its moves.
  void focusItem(int item) override {
    TListViewer::focusItem(item);
    if (getState(sfFocused)) message(owner, evBroadcast, cmDirSelection, this);
  }
  void selectItem(int) override { message(owner, evBroadcast, cmChangeDirSelected, this); }
  std::string focusedPath() const {
    return focused >= 0 && focused < static_cast<int>(entries.size())
               ? entries[static_cast<size_t>(focused)].path
               : std::string();
  }
  // For "/usr/lib" the parts "/", "usr" and "lib" become entries 1 to 3 with indents 0, 2 and 4,
  // after the drives line at 0; the subdirectories follow at indent 6.
  void setTree(const std::string& dir) {
    entries.clear();
    entries.push_back({"Диски ", "/"});
    fs::path p = fs::path(dir).lexically_normal();
    std::vector<std::string> parts;
    std::string acc;
    for (const fs::path& part : p) {
      std::string s = part.string();
      // A trailing slash yields an empty last component, which must not get a line of its own.
      if (s.empty()) continue;
      parts.push_back(s);
    }
    int indent = 0;
    fs::path walk;
    for (size_t i = 0; i < parts.size(); ++i) {
      walk /= parts[i];
      std::string pad(static_cast<size_t>(indent), ' ');
      entries.push_back({pad + "└─┬" + parts[i], walk.lexically_normal().string()});
      indent += 2;
    }
    // Taken before the subdirectories are added, so the focus lands on the last path component, or
    // on the drives line when the path is empty.
    int current = static_cast<int>(entries.size()) - 1;
    std::vector<std::string> subs;
    std::error_code ec;
    // With error codes instead of exceptions, a directory that cannot be read simply shows no
    // subdirectories.
    for (fs::directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code e2;
      std::string name = it->path().filename().string();
      // is_directory follows symbolic links, so a link to a directory is listed too; names
      // starting with a dot are left out.
      if (it->is_directory(e2) && !name.empty() && name[0] != '.') subs.push_back(name);
      if (subs.size() >= kMaxFileEntries) break;
    }
    std::sort(subs.begin(), subs.end());
    std::string pad(static_cast<size_t>(indent), ' ');
    for (size_t i = 0; i < subs.size(); ++i) {
      const char* branch = i + 1 == subs.size() ? "└──" : "├──";
      entries.push_back({pad + branch + subs[i], (p / subs[i]).lexically_normal().string()});
    }
    // Entry 0 exists in every tree, so the old position cannot point past the end of a shorter new
    // list.
    focused = topItem = 0;
    setRange(static_cast<int>(entries.size()));
    focusItem(current);
  }
  std::vector<Entry> entries;
};

TChDirDialog::TChDirDialog(uint16_t aOptions, uint8_t histId)
    : TDialog(TRect(0, 0, 48, 18), "Изменить каталог") {
  options |= ofCentered;
  dirInput = new TInputLine(TRect(3, 3, 42, 4), 255);
  insert(dirInput);
  insert(new TLabel(TRect(2, 2, 17, 3), "~И~мя каталога", dirInput));
  insert(new THistory(TRect(42, 3, 45, 4), dirInput, histId));
  auto* bar = new TScrollBar(TRect(32, 6, 33, 16));
  insert(bar);
  dirList = tree_ = new TDirListView(TRect(3, 6, 32, 16), bar);
  insert(dirList);
  insert(new TLabel(TRect(2, 5, 21, 6), "~Д~ерево каталогов", dirList));
  insert(new TButton(TRect(35, 6, 45, 8), "O~K~", cmOK, bfDefault));
  insert(new TButton(TRect(35, 9, 45, 11), "~С~мена", cmChangeDirSelected, bfNormal));
  insert(new TButton(TRect(35, 12, 45, 14), "~В~озврат", cmRevert, bfNormal));
  if (aOptions & cdHelpButton)
    insert(new TButton(TRect(35, 15, 45, 17), "Помощь", cmHelp, bfNormal));
  std::error_code ec;
  // Read once at opening; cmRevert rebuilds the tree from it.
  original_ = fs::current_path(ec).string();
  if (!(aOptions & cdNoLoadDir)) setUpTree(original_);
  dirInput->select();
}

void TChDirDialog::setUpTree(const std::string& dir) {
  tree_->setTree(dir);
  // Set after the tree, whose focus change may itself write to the input line, so that dir is what
  // remains there.
  dirInput->setData(dir);
}

void TChDirDialog::handleEvent(TEvent& event) {
  TDialog::handleEvent(event);
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmRevert:
        setUpTree(original_);
        break;
      case cmChangeDirSelected: {
        // A copy is needed: setTree clears the entries before it reads its argument.
        std::string p = tree_->focusedPath();
        if (!p.empty()) setUpTree(p);
        // The button press moved the focus away from the tree; this puts it back for further
        // browsing.
        dirList->select();
        break;
      }
      default:
        return;
    }
    clearEvent(event);
  } else if (event.what == evBroadcast) {
    if (event.message.command == cmDirSelection) {
      dirInput->setData(tree_->focusedPath());
      dirInput->drawView();
    } else if (event.message.command == cmChangeDirSelected) {
      std::string p = tree_->focusedPath();
      if (!p.empty()) setUpTree(p);
      clearEvent(event);
    }
  }
}

// OK succeeds only if the process can change to the typed directory, with a relative name resolved
// against the current one. On failure the dialog shows a message, returns the focus to the input
// line and stays open.
bool TChDirDialog::valid(uint16_t command) {
  if (command != cmOK) return TDialog::valid(command);
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  std::string path = expandPath(dirInput->getData(), cwd);
  fs::current_path(path, ec);
  if (ec) {
    messageBox(kInvalidDirText, mfError | mfOKButton);
    dirInput->select();
    return false;
  }
  return true;
}
