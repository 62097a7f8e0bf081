// TEditor's drawing, keys (PC and WordStar, with the Ctrl+Q and Ctrl+K prefixes), mouse,
// clipboard and search commands; the indicator; the file editor and the editor window.
#include "editor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "keys.h"
#include "program.h"
#include "scroll_bar.h"
#include "text_file.h"

// Turns keys, mouse, commands and pasted text into calls on a TEditorCore, then calls update,
// which copies the core's position into the scroll bars and indicator and redraws. In the other
// direction, a cmScrollBarChanged broadcast from a bar scrolls the core. The dialog routine,
// search strings, options and clipboard are static, so a search made in one editor can be repeated
// in another. TFileEditor adds loading, saving and the question before closing. TEditWindow builds
// the bars and the indicator first, then the editor that receives their pointers.
TEditorDialog TEditor::editorDialog = defEditorDialog;
// Also remembers the kind of the last search: efDoReplace stays set after a replace, so
// searchAgain repeats the replace and not a plain find.
uint16_t TEditor::editorFlags = efBackupFiles | efPromptOnReplace;
std::string TEditor::findStr;
std::string TEditor::replaceStr;
TEditor* TEditor::clipboard = nullptr;
std::string TEditWindow::clipboardTitle = "Буфер";
std::string TEditWindow::untitledTitle = "Без имени";

// Answers cancel to every question until another routine is installed: find, replace and save-as
// then do nothing, and a modified file refuses to close.
uint16_t defEditorDialog(int, void*) { return cmCancel; }

namespace {

constexpr int kWheelLines = 3;

// The editor commands enabled while an editor is active.
void setEditCommands(bool enable, bool selection, bool canUndo, bool canRedo, bool canPaste,
                     bool isClipboard) {
  // The command set is shared by all views, so each command is set explicitly on or off here. Cut
  // and copy stay off in the clipboard editor, which is itself their destination.
  auto set = [](uint16_t cmd, bool on) {
    if (on) {
      TView::enableCommand(cmd);
    } else {
      TView::disableCommand(cmd);
    }
  };
  set(cmCut, enable && selection && !isClipboard);
  set(cmCopy, enable && selection && !isClipboard);
  set(cmClear, enable && selection);
  set(cmPaste, enable && canPaste);
  set(cmUndo, enable && canUndo);
  set(cmRedo, enable && canRedo);
  set(cmFind, enable);
  set(cmReplace, enable);
  set(cmSearchAgain, enable);
}

// The movement a key makes, if it is a movement key.
bool movementOf(uint16_t key, TMove& how) {
  // Writes to how only when a key matches. Shift is not looked at here; the caller reads it
  // separately to decide whether the movement extends the selection.
  switch (key) {
    case kbLeft:
    case kbCtrlS:
      how = TMove::char_left;
      return true;
    case kbRight:
    case kbCtrlD:
      how = TMove::char_right;
      return true;
    case kbUp:
    case kbCtrlE:
      how = TMove::line_up;
      return true;
    case kbDown:
    case kbCtrlX:
      how = TMove::line_down;
      return true;
    case kbCtrlLeft:
    case kbCtrlA:
      how = TMove::word_left;
      return true;
    case kbCtrlRight:
    case kbCtrlF:
      how = TMove::word_right;
      return true;
    case kbPgUp:
    case kbCtrlR:
      how = TMove::page_up;
      return true;
    case kbPgDn:
    case kbCtrlC:
      how = TMove::page_down;
      return true;
    case kbHome:
      how = TMove::line_start;
      return true;
    case kbEnd:
      how = TMove::line_end;
      return true;
    case kbCtrlHome:
      how = TMove::window_top;
      return true;
    case kbCtrlEnd:
      how = TMove::window_bottom;
      return true;
    case kbCtrlPgUp:
      how = TMove::text_start;
      return true;
    case kbCtrlPgDn:
      how = TMove::text_end;
      return true;
    default:
      return false;
  }
}

// The letter of the second key of a Ctrl+Q or Ctrl+K pair: a letter typed with or without
// Ctrl, upper-cased; 0 for anything else.
char prefixLetter(const TEvent& event) {
  char32_t ch = event.keyDown.charCode;
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch);
  // Control codes 1 to 26 map back to letters: a low byte of 19 gives 'A' + 19 - 1, which is 'S'.
  uint8_t low = event.keyDown.keyCode & 0xFF;
  if (low >= 1 && low <= 26) return static_cast<char>('A' + low - 1);
  return 0;
}

// The full path of a file name: against the current directory, with "." and ".." resolved
// in the name (symbolic links are left for the save to follow).
std::string absolutePath(const std::string& name) {
  // An empty name marks an untitled text and must stay empty, not become the current directory.
  // From /work/src, "../a.txt" gives "/work/a.txt"; if the path cannot be made absolute, the name
  // comes back unchanged.
  if (name.empty()) return name;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(name, ec);
  if (ec) return name;
  return full.lexically_normal().string();
}

}  // namespace

// ---- the indicator

TIndicator::TIndicator(const TRect& bounds) : TView(bounds) { growMode = gfGrowLoY | gfGrowHiY; }

void TIndicator::draw() {
  bool active = getState(sfActive);
  uint8_t attr = getColor(active ? cwFrameActive : cwFramePassive);
  TDrawBuffer b(size.x);
  b.moveChar(0, active ? U'═' : U'─', attr, size.x);
  if (modified_) b.moveChar(0, U'*', attr, 1);
  std::string text(1, ' ');
  text += std::to_string(line_);
  text += ':';
  text += std::to_string(column_);
  text += ' ';
  b.moveStr(1, text, attr);
  writeLine(0, 0, size.x, 1, b);
}

void TIndicator::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  // Both the colour and the line character depend on sfActive, so a change of that state needs a
  // redraw.
  if (aState & sfActive) drawView();
}

void TIndicator::setValue(size_t line, size_t column, bool modified) {
  // update() calls this after each edit or movement, so unchanged values return without drawing.
  if (line == line_ && column == column_ && modified == modified_) return;
  line_ = line, column_ = column, modified_ = modified;
  drawView();
}

// ---- the editor

TEditor::TEditor(const TRect& bounds, TScrollBar* h, TScrollBar* v, TIndicator* ind)
    : TView(bounds), hScrollBar(h), vScrollBar(v), indicator(ind) {
  growMode = gfGrowHiX | gfGrowHiY;
  options |= ofSelectable;
  eventMask = evMouseDown | evMouseWheel | evKeyDown | evPaste | evCommand | evBroadcast;
  // The size given to the core is at least 1 by 1 even for an empty view; a negative size would
  // turn into a huge size_t.
  core_.set_view_size(static_cast<size_t>(std::max(size.x, 1)),
                      static_cast<size_t>(std::max(size.y, 1)));
  showCursor();
}

TEditor::~TEditor() {
  // Both pointers are dropped together, or a later cut, copy or paste would reach a destroyed
  // core.
  if (clipboard == this) {
    clipboard = nullptr;
    TEditorCore::clipboard = nullptr;
  }
}

void TEditor::setClipboard(TEditor* editor) {
  clipboard = editor;
  // The core's pointer aims inside the editor object, so it is set and cleared along with the
  // view's pointer. Null detaches both.
  TEditorCore::clipboard = editor ? &editor->core_ : nullptr;
  if (editor) editor->core_.undo_history().set_enabled(false);
}

void TEditor::changeBounds(const TRect& bounds) {
  // The base call comes first because it sets the size that the core is then given. The cursor is
  // tracked after that, since a smaller view may have left it outside.
  TView::changeBounds(bounds);
  core_.set_view_size(static_cast<size_t>(std::max(size.x, 1)),
                      static_cast<size_t>(std::max(size.y, 1)));
  core_.track_cursor();
  update();
}

void TEditor::draw() {
  uint8_t normal = getColor(cwScrollerNormal);
  uint8_t selected = getColor(cwScrollerSelected);
  std::vector<TEditorCore::TCellText> cells;
  size_t width = static_cast<size_t>(std::max(size.x, 0));
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b(size.x);
    // Blanks go in first because line_cells may return fewer cells than the view is wide.
    b.moveChar(0, U' ', normal, size.x);
    core_.line_cells(core_.top_line() + static_cast<size_t>(y), core_.left_column(), width, cells);
    for (size_t x = 0; x < cells.size(); ++x) {
      TCell& cell = b[static_cast<int>(x)];
      cell.ch = cells[x].ch;
      cell.attr = cells[x].selected ? selected : normal;
    }
    // Past the end of a selected line end the selection shows one cell, as the line end.
    size_t line = core_.top_line() + static_cast<size_t>(y);
    if (line < core_.buffer().line_count()) {
      size_t end = core_.content_end(line);
      // With "abc" at offsets 10 to 12 the line's content ends at 13: a selection of 10 to 14
      // takes in the line end and lights the cell at column 3, while 10 to 13 stops short of it. A
      // last line with no line end after it gets no such cell.
      if (end < core_.buffer().size() && end >= core_.sel_start() && end < core_.sel_end()) {
        size_t col = core_.column_of(end);
        if (col >= core_.left_column() && col - core_.left_column() < width) {
          b[static_cast<int>(col - core_.left_column())].attr = selected;
        }
      }
    }
    writeLine(0, y, size.x, 1, b);
  }
  long cx = static_cast<long>(core_.cursor_column()) - static_cast<long>(core_.left_column());
  long cy = static_cast<long>(core_.line_of_cursor()) - static_cast<long>(core_.top_line());
  setCursor(static_cast<int>(cx), static_cast<int>(cy));
  if (core_.insert_mode()) {
    normalCursor();
  } else {
    blockCursor();
  }
}

void TEditor::update() {
  // While this is set, scrollBarsChanged ignores broadcasts. Otherwise setting the vertical bar
  // could scroll the core to the horizontal bar's old value before that bar has been updated.
  updating_ = true;
  const TTextBuffer& text = core_.buffer();
  if (vScrollBar) {
    // The scroll bar works in int, so the line count is capped before the conversion.
    int lines = static_cast<int>(std::min<size_t>(text.line_count(), INT_MAX));
    // The range ends at the last line's index: 200 lines in a view of 25 rows give 0 to 199, with
    // a page step of 24 that keeps one line in sight.
    vScrollBar->setParams(static_cast<int>(core_.top_line()), 0, std::max(0, lines - 1),
                          std::max(1, size.y - 1), 1);
  }
  if (hScrollBar) {
    // The range reaches at least column 255 and stretches when the text is scrolled further: a
    // left column of 300 makes the maximum 300, so the value stays within its limits.
    hScrollBar->setParams(static_cast<int>(core_.left_column()), 0,
                          std::max<int>(static_cast<int>(core_.left_column()), 255),
                          std::max(1, size.x / 2), 1);
  }
  if (indicator) {
    // The core counts lines and columns from zero, the indicator shows them from one.
    indicator->setValue(core_.line_of_cursor() + 1, core_.cursor_column() + 1, core_.modified());
  }
  updating_ = false;
  // An inactive editor must not touch the commands, which at that moment reflect the state of
  // another view.
  if (getState(sfActive)) updateCommands();
  drawView();
}

void TEditor::updateCommands() {
  setEditCommands(true, core_.has_selection(), core_.undo_history().can_undo(),
                  core_.undo_history().can_redo(), core_.clipboard_has_text(), isClipboard());
  enableFileCommands(true);
}

void TEditor::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & sfActive) {
    if (enable) {
      updateCommands();
    } else {
      setEditCommands(false, false, false, false, false, false);
      enableFileCommands(false);
    }
  }
}

void TEditor::scrollBarsChanged() {
  if (updating_) return;
  // A missing bar leaves its direction where the core has it. The cursor is not tracked here, so
  // the text can scroll away from it.
  size_t top = vScrollBar ? static_cast<size_t>(std::max(0, vScrollBar->value)) : core_.top_line();
  size_t left =
      hScrollBar ? static_cast<size_t>(std::max(0, hScrollBar->value)) : core_.left_column();
  core_.scroll_to(top, left);
  drawView();
}

void TEditor::insertText(std::string_view utf8) {
  core_.paste_text(utf8);
  core_.track_cursor();
  update();
}

size_t TEditor::posAtMouse(TPoint local) const {
  long line = static_cast<long>(core_.top_line()) + local.y;
  long column = static_cast<long>(core_.left_column()) + local.x;
  size_t last = core_.buffer().line_count() - 1;
  size_t l = line < 0 ? 0 : std::min(static_cast<size_t>(line), last);
  return core_.pos_at(l, column < 0 ? 0 : static_cast<size_t>(column));
}

void TEditor::handleMouse(TEvent& event) {
  TPoint p = makeLocal(event.mouse.where);
  bool extend = (event.mouse.shiftState & kbShift) != 0;
  // Returns before the drag loop, where the next movement would call set_cursor and replace the
  // selected word.
  if (event.mouse.doubleClick) {
    core_.select_word_at(posAtMouse(p));
    update();
    return;
  }
  core_.set_cursor(posAtMouse(p), extend);
  update();
  // Holds the mouse in a loop of its own until mouseEvent returns false. Only evMouseAuto scrolls
  // by lines, so a pointer held still beyond the edge keeps the text moving.
  while (mouseEvent(event, evMouseMove | evMouseAuto)) {
    p = makeLocal(event.mouse.where);
    if (event.what == evMouseAuto) {
      // Dragging past an edge scrolls that way.
      if (p.y < 0) core_.scroll_lines(-1);
      if (p.y >= size.y) core_.scroll_lines(1);
    }
    // From here on the selection always extends, whatever Shift was at the press, so its anchor
    // stays where the button went down.
    core_.set_cursor(posAtMouse(p), true);
    core_.track_cursor();
    update();
  }
}

bool TEditor::handlePrefixKey(uint16_t prefix, const TEvent& event) {
  char letter = prefixLetter(event);
  bool extend = (event.keyDown.shiftState & kbShift) != 0;
  if (prefix == kbCtrlQ) {
    switch (letter) {
      case 'S':
        core_.move(TMove::line_start, extend);
        return true;
      case 'D':
        core_.move(TMove::line_end, extend);
        return true;
      case 'R':
        core_.move(TMove::text_start, extend);
        return true;
      case 'C':
        core_.move(TMove::text_end, extend);
        return true;
      case 'E':
        core_.move(TMove::window_top, extend);
        return true;
      case 'X':
        core_.move(TMove::window_bottom, extend);
        return true;
      case 'Y':
        core_.delete_to_line_end();
        return true;
      case 'H':
        core_.delete_to_line_start();
        return true;
      case 'F':
        find();
        return true;
      case 'A':
        replace();
        return true;
      default:
        return false;
    }
  }
  // handleKey stores only kbCtrlQ or kbCtrlK, so what remains here is Ctrl+K. U is redo in this
  // pair, while Ctrl+U alone is undo.
  switch (letter) {
    case 'B':
      core_.mark_block_start();
      return true;
    case 'K':
      core_.mark_block_end();
      return true;
    case 'H':
      core_.hide_block();
      return true;
    case 'C':
      core_.copy_block();
      return true;
    case 'V':
      core_.move_block();
      return true;
    case 'Y':
      core_.delete_block();
      return true;
    case 'U':
      core_.redo();
      return true;
    default:
      return false;
  }
}

bool TEditor::handleCommand(uint16_t command) {
  switch (command) {
    case cmCut:
      // The core's result is dropped on purpose: the command counts as handled even with nothing
      // to cut, so the event is still cleared. Copy and paste do the same.
      return core_.cut() || true;
    case cmCopy:
      return core_.copy() || true;
    case cmPaste:
      return core_.paste() || true;
    case cmClear:
      core_.delete_selection();
      return true;
    case cmUndo:
      core_.undo();
      return true;
    case cmRedo:
      core_.redo();
      return true;
    case cmFind:
      find();
      return true;
    case cmReplace:
      replace();
      return true;
    case cmSearchAgain:
      searchAgain();
      return true;
    default:
      return false;
  }
}

bool TEditor::handleKey(TEvent& event) {
  uint16_t key = event.keyDown.keyCode;
  bool extend = (event.keyDown.shiftState & kbShift) != 0;
  if (prefix_ != 0) {
    uint16_t prefix = prefix_;
    // The prefix is reset before its command runs, so an exception from that command cannot leave
    // it waiting for another key.
    prefix_ = 0;
    handlePrefixKey(prefix, event);
    return true;  // the second key of a pair never does anything else
  }
  TMove how;
  // Movement keys are tried first, so Ctrl+C is page down here and not copy.
  if (movementOf(key, how)) {
    core_.move(how, extend);
    return true;
  }
  switch (key) {
    case kbCtrlQ:
    case kbCtrlK:
      prefix_ = key;
      return true;
    case kbEnter:
      core_.new_line();
      return true;
    case kbTab:
      core_.insert_tab();
      return true;
    case kbBack:
    case kbCtrlH:
      core_.backspace();
      return true;
    case kbDel:
    case kbCtrlG:
      core_.delete_char();
      return true;
    case kbCtrlT:
      core_.delete_word();
      return true;
    case kbCtrlY:
      core_.delete_line();
      return true;
    case kbIns:
    case kbCtrlV:
      core_.toggle_insert_mode();
      return true;
    case kbCtrlO:
      core_.toggle_auto_indent();
      return true;
    case kbCtrlL:
      return handleCommand(cmSearchAgain);
    case kbCtrlU:
    case kbAltBack:
      return handleCommand(cmUndo);
    case kbShiftDel:
      return handleCommand(cmCut);
    case kbCtrlIns:
      return handleCommand(cmCopy);
    case kbShiftIns:
      return handleCommand(cmPaste);
    case kbCtrlDel:
      return handleCommand(cmClear);
    default:
      break;
  }
  char32_t ch = event.keyDown.charCode;
  // Control characters and DEL are not text, and a character typed with Ctrl or Alt may be a
  // shortcut. Returning false leaves the event uncleared for other views.
  if (ch >= 0x20 && ch != 0x7F && !(event.keyDown.shiftState & (kbCtrlShift | kbAltShift))) {
    core_.type_char(ch);
    return true;
  }
  return false;
}

void TEditor::handleEvent(TEvent& event) {
  // Running out of memory in an edit is reported and the event dropped: the text is left as
  // it was before the edit that failed, and no exception reaches the event loop.
  try {
    handleEditorEvent(event);
  } catch (const std::bad_alloc&) {
    clearEvent(event);
    editorDialog(edOutOfMemory, nullptr);
  }
}

void TEditor::handleEditorEvent(TEvent& event) {
  TView::handleEvent(event);
  bool handled = false;
  switch (event.what) {
    case evMouseDown:
      // If the view is still not selected after TView::handleEvent, the press does not move the
      // cursor and stays uncleared.
      if (!getState(sfSelected)) break;
      handleMouse(event);
      clearEvent(event);
      return;
    case evMouseWheel:
      // One wheel step moves three lines. It returns before the common ending below, because
      // track_cursor would pull the text back to the cursor.
      core_.scroll_lines(event.mouse.wheel * kWheelLines);
      update();
      clearEvent(event);
      return;
    case evKeyDown:
      handled = handleKey(event);
      break;
    case evPaste:
      core_.paste_text(event.paste);
      handled = true;
      break;
    case evCommand:
      handled = handleCommand(event.message.command);
      break;
    case evBroadcast:
      // The sender is compared with this editor's own bars, since a broadcast may come from some
      // other scroll bar.
      if (event.message.command == cmScrollBarChanged &&
          (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
        scrollBarsChanged();
        clearEvent(event);
      }
      return;
    default:
      return;
  }
  if (!handled) return;
  // Handled keys, pastes and commands all end here: the cursor is brought into view before
  // update() copies the position to the bars.
  core_.track_cursor();
  update();
  clearEvent(event);
}

// ---- search and replace

void TEditor::find() {
  // The dialog edits a copy, so cancelling leaves the shared search text and options as they were.
  TFindDialogRec rec{findStr, editorFlags};
  if (editorDialog(edFind, &rec) == cmCancel) return;
  findStr = rec.find;
  // Clearing efDoReplace makes this search, and each searchAgain after it, a plain find; replace()
  // sets the bit for the opposite effect.
  editorFlags = static_cast<uint16_t>(rec.options & ~efDoReplace);
  doSearchReplace();
}

void TEditor::replace() {
  TReplaceDialogRec rec{findStr, replaceStr, editorFlags};
  if (editorDialog(edReplace, &rec) == cmCancel) return;
  findStr = rec.find;
  replaceStr = rec.replace;
  editorFlags = static_cast<uint16_t>(rec.options | efDoReplace);
  doSearchReplace();
}

void TEditor::searchAgain() {
  // With no search text to repeat, the user is asked for one.
  if (findStr.empty()) return find();
  doSearchReplace();
}

void TEditor::doSearchReplace() {
  // The dialogs hold UTF-8; a code page 866 text is searched for that encoding's bytes.
  bool cp866 = core_.encoding() == TTextEncoding::cp866;
  std::string pattern = cp866 ? utf8_to_cp866(findStr) : findStr;
  TSearchOptions how{(editorFlags & efCaseSensitive) != 0, (editorFlags & efWholeWordsOnly) != 0};
  bool found;
  if (!(editorFlags & efDoReplace)) {
    found = core_.find_next(pattern, how);
  } else {
    std::string replacement = cp866 ? utf8_to_cp866(replaceStr) : replaceStr;
    std::function<TReplaceAnswer()> prompt;
    if (editorFlags & efPromptOnReplace) {
      prompt = [this] {
        // The match has to be on screen before the question appears. The cursor's global position
        // goes along with the prompt, and any answer other than yes or no counts as cancel.
        update();
        long cx = static_cast<long>(core_.cursor_column()) - static_cast<long>(core_.left_column());
        long cy = static_cast<long>(core_.line_of_cursor()) - static_cast<long>(core_.top_line());
        TPoint where = makeGlobal({static_cast<int>(cx), static_cast<int>(cy)});
        uint16_t answer = editorDialog(edReplacePrompt, &where);
        return answer == cmYes  ? TReplaceAnswer::yes
               : answer == cmNo ? TReplaceAnswer::no
                                : TReplaceAnswer::cancel;
      };
    }
    // Without efPromptOnReplace the prompt is passed as an empty function.
    found = core_.replace(pattern, replacement, how, (editorFlags & efReplaceAll) != 0, prompt);
  }
  core_.track_cursor();
  update();
  if (!found) editorDialog(edSearchFailed, nullptr);
}

// ---- the file editor

TFileEditor::TFileEditor(const TRect& bounds, TScrollBar* h, TScrollBar* v, TIndicator* ind,
                         std::string aFileName)
    : TEditor(bounds, h, v, ind), fileName(absolutePath(aFileName)) {
  // A constructor cannot return failure, so the result is kept for valid(cmValid) to report.
  if (!fileName.empty()) isValid_ = loadFile();
  update();
}

bool TFileEditor::loadFile() {
  TLoadResult loaded = load_file_bytes(fileName);
  // A file that does not exist yet is no error: the editor starts with an empty text under that
  // name.
  if (loaded.status == TLoadStatus::missing) return true;
  if (loaded.status == TLoadStatus::error) {
    editorDialog(loaded.error == ENOMEM ? edOutOfMemory : edReadError, &fileName);
    return false;
  }
  try {
    core().load(std::move(loaded.bytes));
  } catch (const std::bad_alloc&) {
    // Puts an empty text in place of the failed load before the dialog runs.
    core().load({});
    editorDialog(edOutOfMemory, nullptr);
    return false;
  }
  return true;
}

bool TFileEditor::saveFile() {
  // The text is handed over in two pieces, without joining them here, so the buffer must not
  // change until the write returns.
  auto [first, second] = core().buffer().pieces();
  TSaveStatus status = save_file_bytes(fileName, first, second, (editorFlags & efBackupFiles) != 0);
  if (status == TSaveStatus::create_error) {
    editorDialog(edCreateError, &fileName);
    return false;
  }
  if (status == TSaveStatus::write_error) {
    editorDialog(edWriteError, &fileName);
    return false;
  }
  // The mark is cleared only after a successful write, so a failed save still makes valid() ask
  // before closing.
  core().set_modified(false);
  update();
  return true;
}

bool TFileEditor::save() {
  if (fileName.empty()) return saveAs();
  return saveFile();
}

bool TFileEditor::saveAs() {
  std::string name = fileName;
  if (editorDialog(edSaveAs, &name) == cmCancel) return false;
  name = absolutePath(name);
  if (isClipboard()) {
    // The clipboard keeps no name: the file is written and the window stays unnamed.
    std::string keep = fileName;
    fileName = name;
    bool modified = core().modified();
    bool ok = saveFile();
    fileName = keep;
    // saveFile() clears the modified mark, so the clipboard's earlier state is put back along with
    // its name.
    core().set_modified(modified);
    return ok;
  }
  std::string old = fileName;
  // saveFile() writes to fileName, so the new name must be in place first; a failed write restores
  // the old one.
  fileName = name;
  if (!saveFile()) {
    fileName = old;
    return false;
  }
  // The owner learns of the new name through this broadcast, and TEditWindow compares the pointer
  // with its own editor before redrawing the title.
  message(owner, evBroadcast, cmUpdateTitle, this);
  return true;
}

void TFileEditor::handleEvent(TEvent& event) {
  if (event.what == evCommand) {
    if (event.message.command == cmSave) {
      save();
      // Cleared whatever save() returned, so a cancelled or failed save does not travel on as an
      // open command.
      clearEvent(event);
      return;
    }
    if (event.message.command == cmSaveAs) {
      saveAs();
      clearEvent(event);
      return;
    }
  }
  TEditor::handleEvent(event);
}

bool TFileEditor::valid(uint16_t command) {
  if (command == cmValid) return isValid_;
  // Only closing and quitting can lose text, so other commands pass without a question.
  if (command != cmClose && command != cmQuit) return true;
  if (!modified() || isClipboard()) return true;
  int kind = fileName.empty() ? edSaveUntitled : edSaveModify;
  switch (editorDialog(kind, &fileName)) {
    case cmYes:
      // A save that fails or is cancelled returns false, which keeps the window open.
      return save();
    case cmNo:
      // Dropping the mark keeps a later check from asking about the same changes again.
      core().set_modified(false);
      return true;
    default:
      return false;
  }
}

void TFileEditor::enableFileCommands(bool enable) {
  if (enable) {
    enableCommands({cmSave, cmSaveAs});
  } else {
    disableCommands({cmSave, cmSaveAs});
  }
}

// ---- the editor window

TEditWindow::TEditWindow(const TRect& bounds, std::string fileName, int aNumber)
    : TWindow(bounds, "", aNumber) {
  options |= ofTileable;
  TRect r = getExtent();
  // In a window of 80 by 25 the horizontal bar takes columns 18 to 77 of the bottom row and the
  // indicator columns 2 to 15, so the two share the border without overlapping.
  auto* h = new TScrollBar(TRect(18, r.b.y - 1, r.b.x - 2, r.b.y));
  h->growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  insert(h);
  auto* v = new TScrollBar(TRect(r.b.x - 1, 1, r.b.x, r.b.y - 1));
  v->growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  insert(v);
  auto* ind = new TIndicator(TRect(2, r.b.y - 1, 16, r.b.y));
  insert(ind);
  r.grow(-1, -1);
  // The editor's constructor already calls update(), which writes to both bars and the indicator,
  // so they must exist by now.
  editor = new TFileEditor(r, h, v, ind, std::move(fileName));
  insert(editor);
}

std::string TEditWindow::getTitle(int) {
  // Tested before the name, because the clipboard has no file name either and would be titled as
  // untitled.
  if (editor && editor->isClipboard()) return clipboardTitle;
  if (!editor || editor->fileName.empty()) return untitledTitle;
  return editor->fileName;
}

void TEditWindow::close() {
  if (editor && editor->isClipboard()) {
    // Hiding keeps the editor alive, so the clipboard's text and the shared pointers to it outlast
    // the closing.
    hide();
    return;
  }
  TWindow::close();
}

void TEditWindow::handleEvent(TEvent& event) {
  TWindow::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmUpdateTitle &&
      event.message.infoPtr == editor) {
    // The title is part of the frame, so redrawing the frame is enough.
    if (frame) frame->drawView();
    clearEvent(event);
  }
}

void TEditWindow::sizeLimits(TPoint& min, TPoint& max) {
  TWindow::sizeLimits(min, max);
  // Replaces just the minimum; the maximum stays as TWindow set it.
  min = kMinWinSize;
}
