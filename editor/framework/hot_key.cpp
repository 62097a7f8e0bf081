// Matching key events against hot letters.
#include "hot_key.h"

#include "keys.h"
#include "text.h"

bool hotCharMatches(const TEvent& event, char32_t hot, bool plainAllowed) {
  if (event.what != evKeyDown || !hot) return false;
  const TKeyEvent& k = event.keyDown;
  char32_t typed = 0;
  // Alt with a Latin letter is told by its key code, because the decoder sends such keys with
  // charCode 0; plainAllowed plays no part here.
  if (char a = alt_code_letter(k.keyCode)) {
    typed = static_cast<char32_t>(a);
  } else if (k.charCode >= 0x20 && !(k.shiftState & kbCtrlShift)) {
    bool alt = k.shiftState & kbAltShift;
    if (!alt && !plainAllowed) return false;
    typed = k.charCode;
  }
  // typed is still 0 when neither branch took the key, so that never matches.
  return typed && foldCase(typed) == foldCase(hot);
}

bool hotKeyMatches(const TEvent& event, std::string_view text, bool plainAllowed) {
  return hotCharMatches(event, hotChar(text), plainAllowed);
}
