// lispedit's editor window: the framework's editor window with the bracket check (F8), the
// keyword templates (Alt+letter) and help on the Lisp word under the cursor (Ctrl+F1). It
// gives its number back to the application when it goes.
#pragma once

#include <functional>
#include <string>

#include "editor.h"

class TLispEditWindow : public TEditWindow {
 public:
  TLispEditWindow(const TRect& bounds, std::string fileName, int number);
  ~TLispEditWindow() override;

  void handleEvent(TEvent& event) override;
  // Counts the parentheses of the selection, or of the whole text, and reports the balance.
  void checkBrackets();
  // Inserts the template of `keyCode` as a paste; false when the key has none.
  bool insertTemplate(uint16_t keyCode);
  // The Lisp word under the cursor ("" for none).
  std::string wordAtCursor();

  // Called with the number when a numbered window goes (set by the application once the
  // window is valid and its number taken).
  std::function<void(int)> releaseNumber;
  // Called with the word for Ctrl+F1.
  static std::function<void(const std::string&)> helpOnWord;
};
