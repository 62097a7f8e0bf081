// The editor's standard dialogs and messages.
#include "editor_dialogs.h"

#include <string>

#include "button.h"
#include "cluster.h"
#include "desktop.h"
#include "dialog.h"
#include "editor.h"
#include "file_dialog.h"
#include "history.h"
#include "input_line.h"
#include "label.h"
#include "message_box.h"
#include "program.h"

namespace {

// Both dialogs hand this limit to every search line they build through addSearchLine.
constexpr int kSearchTextMax = 80;
// Each history number is used twice: addSearchLine attaches it to a line's history button and
// stdEditorDialog stores accepted text under it, so both uses must agree. The find and replace
// dialogs share this one, so text searched for in one is offered in the other.
constexpr uint8_t kFindHistory = 10;
constexpr uint8_t kReplaceHistory = 11;
constexpr uint8_t kSaveAsHistory = 101;
constexpr TPoint kPromptSize{40, 7};

// The ef option flags go into the check boxes' value untranslated, so the order of these labels in
// a dialog is tied to the flag bits.
const char* const kCaseText = "~Р~азличие больш.и мал.букв";
const char* const kWholeWordsText = "~Т~олько целое слово";

// Puts the label one row above the line and the history button in the three columns right of it,
// so `right` + 3 must still fit in the dialog. With right = 32 the line covers columns 3 to 31 and
// the button 32 to 34. The order of calls matters: the replace dialog's lines are later told apart
// by insertion order.
TInputLine* addSearchLine(TDialog* d, int right, const std::string& text, int y, const char* label,
                          int labelRight, uint8_t history) {
  auto* line = new TInputLine(TRect(3, y, right, y + 1), kSearchTextMax);
  line->setData(text);
  d->insert(line);
  d->insert(new TLabel(TRect(2, y - 1, labelRight, y), label, line));
  d->insert(new THistory(TRect(right, y, right + 3, y + 1), line, history));
  return line;
}

void addButtons(TDialog* d, int okLeft, int cancelLeft, int y) {
  d->insert(new TButton(TRect(okLeft, y, okLeft + 10, y + 2), "O~K~", cmOK, bfDefault));
  d->insert(
      new TButton(TRect(cancelLeft, y, cancelLeft + 10, y + 2), "Отмена", cmCancel, bfNormal));
}

// Runs a dialog in the desktop, leaves it to `read` while it still exists, then deletes it.
template <typename Read>
uint16_t runDialog(TDialog* d, Read read) {
  TProgram* app = TProgram::application;
  // Without an application, or when it rejects the dialog, the caller sees the same answer as a
  // cancelled dialog and `read` is not run.
  if (!app || !app->validView(d)) return cmCancel;
  uint16_t result = app->desktop ? app->desktop->execView(d) : app->execView(d);
  // A cancelled dialog is not read, so the caller's record keeps its old contents.
  if (result != cmCancel) read();
  // Must come after `read`, which fetches its results from the dialog's own views.
  TView::destroy(d);
  TView::flushDestroyed();
  return result;
}

// `info` points to a std::string with the file name; null is accepted and puts an empty name in
// the message.
uint16_t fileMessage(const char* text, void* info) {
  const auto* name = static_cast<const std::string*>(info);
  return messageBox(text, mfError | mfOKButton, name ? *name : std::string());
}

uint16_t replacePrompt(const TPoint* where) {
  TProgram* app = TProgram::application;
  if (!app || !app->desktop) return cmCancel;
  TPoint cursor = where ? app->desktop->makeLocal(*where) : TPoint{0, 0};
  TRect r = replacePromptBounds(app->desktop->size, cursor);
  return messageBoxRect(r, "Заменить это вхождение?", mfInformation | mfYesNoCancel);
}

}  // namespace

TDialog* makeFindDialog(const TFindDialogRec& rec) {
  auto* d = new TDialog(TRect(0, 0, 38, 12), "Найти");
  d->options |= ofCentered;
  addSearchLine(d, 32, rec.find, 3, "~Т~екст для поиска", 19, kFindHistory);
  auto* boxes = new TCheckBoxes(TRect(3, 5, 35, 7), {kCaseText, kWholeWordsText});
  // Only the two options with a box are passed in; stdEditorDialog keeps the record's other bits
  // when it reads the answer.
  boxes->value = rec.options & (efCaseSensitive | efWholeWordsOnly);
  d->insert(boxes);
  addButtons(d, 14, 26, 9);
  return d;
}

TDialog* makeReplaceDialog(const TReplaceDialogRec& rec) {
  auto* d = new TDialog(TRect(0, 0, 40, 16), "Замена");
  d->options |= ofCentered;
  // The search text has to be inserted before the replacement: the edReplace case takes the first
  // line as `find` and the second as `replace`.
  addSearchLine(d, 34, rec.find, 3, "~Т~екст для поиска", 19, kFindHistory);
  addSearchLine(d, 34, rec.replace, 6, "~Н~овый текст", 14, kReplaceHistory);
  auto* boxes = new TCheckBoxes(
      TRect(3, 8, 37, 12),
      {kCaseText, kWholeWordsText, "~П~одтверждение на замену", "~З~аменить все вхождения"});
  boxes->value =
      rec.options & (efCaseSensitive | efWholeWordsOnly | efPromptOnReplace | efReplaceAll);
  d->insert(boxes);
  addButtons(d, 17, 28, 13);
  return d;
}

TRect replacePromptBounds(TPoint desktopSize, TPoint cursor) {
  TRect r(0, 1, kPromptSize.x, 1 + kPromptSize.y);
  r.move((desktopSize.x - kPromptSize.x) / 2, 0);
  auto covers = [&](const TRect& box) { return cursor.y >= box.a.y && cursor.y < box.b.y; };
  TRect low = r;
  low.move(0, desktopSize.y - 2 - r.b.y);
  if (cursor.y <= r.b.y) r = low;
  // On a desktop too small for either place to clear the cursor's line, the box goes right
  // under that line or right over it, on the side with more room.
  if (covers(r)) {
    bool under = desktopSize.y - (cursor.y + 1) >= cursor.y;
    r.move(0, under ? cursor.y + 1 - r.a.y : cursor.y - r.b.y);
  }
  return r;
}

// `kind` decides what `info` points to: a std::string for the file messages and save-as, a
// TFindDialogRec or TReplaceDialogRec for the searches, a TPoint for the prompt. Save-as, find and
// replace need a non-null pointer, since they write their answer through it. The result is the
// command that ended the dialog.
uint16_t stdEditorDialog(int kind, void* info) {
  switch (kind) {
    case edOutOfMemory:
      return messageBox("Не достаточно памяти для этой операции.", mfError | mfOKButton);
    case edReadError:
      return fileMessage("Ошибка в чтении файла %s.", info);
    case edWriteError:
      return fileMessage("Ошибка в записи файла %s.", info);
    case edCreateError:
      return fileMessage("Ошибка в создании файла %s.", info);
    case edSaveModify: {
      const auto* name = static_cast<const std::string*>(info);
      return messageBox("%s был изменен. Записать?", mfInformation | mfYesNoCancel,
                        name ? *name : std::string());
    }
    case edSaveUntitled:
      return messageBox("Сохранить файл без имени?", mfInformation | mfYesNoCancel);
    case edSaveAs: {
      // Here the string is output: it receives the chosen path, and only if the dialog was not
      // cancelled.
      auto* name = static_cast<std::string*>(info);
      auto* d =
          new TFileDialog("*.*", "Сохранить файл с именем", "~И~мя", fdOKButton, kSaveAsHistory);
      return runDialog(d, [&] { *name = d->getFileName(); });
    }
    case edFind: {
      auto* rec = static_cast<TFindDialogRec*>(info);
      TDialog* d = makeFindDialog(*rec);
      return runDialog(d, [&] {
        // This dialog has a single input line and a single group of boxes, so the first match of
        // each type is the right one.
        auto* line = static_cast<TInputLine*>(
            d->firstThat([](TView* v) { return dynamic_cast<TInputLine*>(v) != nullptr; }));
        auto* boxes = static_cast<TCheckBoxes*>(
            d->firstThat([](TView* v) { return dynamic_cast<TCheckBoxes*>(v) != nullptr; }));
        rec->find = line->getData();
        // The shown bits are cleared before the boxes are merged in; otherwise unchecking a box
        // could not switch its option off. Bits without a box here survive.
        rec->options = static_cast<uint16_t>(
            (rec->options & ~(efCaseSensitive | efWholeWordsOnly)) | boxes->value);
        historyAdd(kFindHistory, rec->find);
      });
    }
    case edSearchFailed:
      return messageBox("Искомой строки не найдено.", mfError | mfOKButton);
    case edReplace: {
      auto* rec = static_cast<TReplaceDialogRec*>(info);
      TDialog* d = makeReplaceDialog(*rec);
      return runDialog(d, [&] {
        std::vector<TInputLine*> lines;
        TCheckBoxes* boxes = nullptr;
        d->forEach([&](TView* v) {  // back to front: insertion order
          if (auto* l = dynamic_cast<TInputLine*>(v)) lines.push_back(l);
          if (auto* b = dynamic_cast<TCheckBoxes*>(v)) boxes = b;
        });
        rec->find = lines[0]->getData();
        rec->replace = lines[1]->getData();
        // Replace shows four options, so all four are cleared and taken anew from the boxes.
        rec->options = static_cast<uint16_t>((rec->options & ~(efCaseSensitive | efWholeWordsOnly |
                                                               efPromptOnReplace | efReplaceAll)) |
                                             boxes->value);
        historyAdd(kFindHistory, rec->find);
        historyAdd(kReplaceHistory, rec->replace);
      });
    }
    case edReplacePrompt:
      return replacePrompt(static_cast<const TPoint*>(info));
    default:
      return cmCancel;
  }
}
