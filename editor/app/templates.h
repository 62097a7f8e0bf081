// The keyword templates: Alt+Latin letter in an editor window inserts the opening of a common
// Lisp form at the cursor.
#pragma once

#include <cstdint>
#include <string_view>

// The text for a key code (scan code × 256), or an empty view when the key has no template.
std::string_view template_for_key(uint16_t key_code);
