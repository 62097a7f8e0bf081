// The editor views: TEditor (a text with its keys, mouse, scroll bars and indicator), the
// line:column indicator, TFileEditor (a file loaded and saved safely), TEditWindow, and the
// one dialog routine through which the editor asks every question and gives every report.
#pragma once

#include <functional>
#include <string>

#include "editor_core.h"
#include "view.h"
#include "window.h"

class TScrollBar;

// Commands of the editor beyond the framework's standard ones.
constexpr uint16_t cmRedo = 85;
constexpr uint16_t cmUpdateTitle = 57;  // broadcast: a file editor's name changed

// The editor's global options (TEditor::editorFlags).
enum : uint16_t {
  efCaseSensitive = 0x0001,
  efWholeWordsOnly = 0x0002,
  efPromptOnReplace = 0x0004,
  efReplaceAll = 0x0008,
  efDoReplace = 0x0010,
  efBackupFiles = 0x0100,
};

// The cases of the dialog routine, and what `info` points to for each:
//   edOutOfMemory, edSearchFailed: nothing
//   edReadError, edWriteError, edCreateError, edSaveModify: const std::string (the file name)
//   edSaveUntitled: nothing
//   edSaveAs: std::string, the name in and out
//   edFind: TFindDialogRec; edReplace: TReplaceDialogRec (both in and out)
//   edReplacePrompt: const TPoint, the cursor's screen position
enum TEditorDialogKind {
  edOutOfMemory,
  edReadError,
  edWriteError,
  edCreateError,
  edSaveModify,
  edSaveUntitled,
  edSaveAs,
  edFind,
  edSearchFailed,
  edReplace,
  edReplacePrompt,
};

struct TFindDialogRec {
  std::string find;
  uint16_t options = 0;
};

struct TReplaceDialogRec {
  std::string find;
  std::string replace;
  uint16_t options = 0;
};

// Returns the command that ended the question (cmYes, cmNo, cmCancel, cmOK...).
using TEditorDialog = std::function<uint16_t(int kind, void* info)>;
// The routine that answers every case with cmCancel and shows nothing.
uint16_t defEditorDialog(int kind, void* info);

// The line:column indicator in a window's lower frame: " line:column ", the mark "*" in front
// when the text is modified.
class TIndicator : public TView {
 public:
  explicit TIndicator(const TRect& bounds);
  void draw() override;
  void setState(uint16_t aState, bool enable) override;
  void setValue(size_t line, size_t column, bool modified);

 private:
  size_t line_ = 1, column_ = 1;
  bool modified_ = false;
};

class TEditor : public TView {
 public:
  TEditor(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
          TIndicator* indicator);
  ~TEditor() override;

  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(uint16_t aState, bool enable) override;
  void changeBounds(const TRect& bounds) override;

  TEditorCore& core() { return core_; }
  bool modified() const { return core_.modified(); }
  bool isClipboard() const { return clipboard == this; }
  // Scroll bars, indicator and the enabled commands brought in line with the text.
  void update();
  void updateCommands();
  // Inserts text at the cursor as a paste does (replacing the selection, one undo step).
  void insertText(std::string_view utf8);

  void find();
  void replace();
  void searchAgain();

  static TEditorDialog editorDialog;
  static uint16_t editorFlags;
  static std::string findStr;
  static std::string replaceStr;
  static TEditor* clipboard;  // its text is the clipboard; it keeps no undo
  // Makes `editor` the clipboard (nullptr: none) and switches its undo off.
  static void setClipboard(TEditor* editor);

  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  TIndicator* indicator;

 protected:
  virtual void enableFileCommands(bool) {}

 private:
  void handleEditorEvent(TEvent& event);
  bool handleKey(TEvent& event);
  bool handlePrefixKey(uint16_t prefix, const TEvent& event);
  bool handleCommand(uint16_t command);
  void handleMouse(TEvent& event);
  void doSearchReplace();
  size_t posAtMouse(TPoint local) const;
  void scrollBarsChanged();

  TEditorCore core_;
  uint16_t prefix_ = 0;  // kbCtrlQ or kbCtrlK while waiting for the second key
  bool updating_ = false;
};

// An editor of a file: loaded byte for byte (a missing file is a new empty text of that name,
// an unreadable one gives the read error and makes the view invalid), and saved through the
// safe save with its backup.
class TFileEditor : public TEditor {
 public:
  TFileEditor(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
              TIndicator* indicator, std::string fileName);
  void handleEvent(TEvent& event) override;
  bool valid(uint16_t command) override;

  bool save();
  bool saveAs();
  bool saveFile();

  std::string fileName;  // a full path, or empty for an untitled text

 protected:
  void enableFileCommands(bool enable) override;

 private:
  bool loadFile();
  bool isValid_ = true;
};

// A window around a file editor: frame, title, number, scroll bars and the indicator.
class TEditWindow : public TWindow {
 public:
  TEditWindow(const TRect& bounds, std::string fileName, int number);
  std::string getTitle(int maxSize) override;
  void close() override;  // the clipboard window only hides
  void handleEvent(TEvent& event) override;
  void sizeLimits(TPoint& min, TPoint& max) override;

  TFileEditor* editor;

  static std::string clipboardTitle;
  static std::string untitledTitle;
};
