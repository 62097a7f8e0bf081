// Whether a key event types the hot letter of a control's "~" text: Alt with the letter (from
// the key code for Latin letters, or the character typed), or the plain letter when
// `plainAllowed` (the control's owner is past its focused view, so no input line took it).
#pragma once

#include <string_view>

#include "event.h"

bool hotKeyMatches(const TEvent& event, std::string_view text, bool plainAllowed);
// The same for one hot character.
bool hotCharMatches(const TEvent& event, char32_t hot, bool plainAllowed);
