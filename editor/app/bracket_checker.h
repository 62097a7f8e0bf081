// The parenthesis count behind the Brackets command: "(" adds one, ")" takes one away, and
// nothing else counts (strings, comments and character literals included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The balance of the positions [start, end) of a text read through char_at. Positive: closing
// parentheses are missing; negative: opening ones. 64 bits, so no text the editor can hold
// overflows it.
int64_t bracket_balance(const std::function<uint8_t(size_t)>& char_at, size_t start, size_t end);

// What the command reports for a balance: the centred message text and whether it is an error
// (title "Ошибка") or information (title "Информация").
struct TBracketReport {
  bool is_error;
  std::string text;
};
TBracketReport bracket_report(int64_t balance);
