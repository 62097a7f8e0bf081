// TLispEditWindow: brackets, templates and the word for help.
#include "app/lisp_edit_window.h"

#include "app/bracket_checker.h"
#include "app/help_lookup.h"
#include "app/lisp_commands.h"
#include "app/templates.h"
#include "keys.h"
#include "message_box.h"

// Adds Lisp editing aids to the framework's editor window: a command checks the brackets, and keys
// insert templates or ask for help. The framework's handler sees every event first, and only what
// it leaves over reaches these additions. Help goes out through this static callback, shared by
// all windows and left empty when no application is there to answer.
std::function<void(const std::string&)> TLispEditWindow::helpOnWord;

TLispEditWindow::TLispEditWindow(const TRect& bounds, std::string fileName, int aNumber)
    : TEditWindow(bounds, std::move(fileName), aNumber) {}

TLispEditWindow::~TLispEditWindow() {
  // The callback is set for numbered windows only, so the clipboard window gives nothing back.
  if (releaseNumber) releaseNumber(number);
}

void TLispEditWindow::handleEvent(TEvent& event) {
  TEditWindow::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmCheckBrackets) {
    checkBrackets();
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kbCtrlF1) {
      if (helpOnWord) helpOnWord(wordAtCursor());
      // Consumed even when no callback is set, so Ctrl+F1 never falls through to the template
      // lookup.
      clearEvent(event);
    } else if (insertTemplate(event.keyDown.keyCode)) {
      clearEvent(event);
    }
  }
}

void TLispEditWindow::checkBrackets() {
  const TEditorCore& core = editor->core();
  const TTextBuffer& text = core.buffer();
  size_t start = 0, end = text.size();
  // A selection narrows the check to itself, so one form can be tested without the rest of the
  // text.
  if (core.has_selection()) {
    start = core.sel_start();
    end = core.sel_end();
  }
  int64_t balance =
      bracket_balance([&](size_t pos) { return static_cast<uint8_t>(text.at(pos)); }, start, end);
  TBracketReport report = bracket_report(balance);
  messageBox(report.text, (report.is_error ? mfError : mfInformation) | mfOKButton);
}

bool TLispEditWindow::insertTemplate(uint16_t keyCode) {
  std::string_view text = template_for_key(keyCode);
  // An empty text means that the key has no template; the event then stays uncleared for others.
  // Alt+A, code 0x1E00, inserts "(Append ".
  if (text.empty()) return false;
  editor->insertText(text);
  return true;
}

std::string TLispEditWindow::wordAtCursor() {
  const TEditorCore& core = editor->core();
  const TTextBuffer& text = core.buffer();
  return lispWordAt([&](size_t pos) { return text.at(pos); }, text.size(), core.cursor());
}
