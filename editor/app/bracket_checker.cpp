// The parenthesis count behind the Brackets command, and the texts it reports.
#include "app/bracket_checker.h"

#include <cstdio>

int64_t bracket_balance(const std::function<uint8_t(size_t)>& char_at, size_t start, size_t end) {
  int64_t balance = 0;
  for (size_t pos = start; pos < end; ++pos) {
    uint8_t c = char_at(pos);
    if (c == '(') {
      ++balance;
    } else if (c == ')') {
      --balance;
    }
  }
  return balance;
}

TBracketReport bracket_report(int64_t balance) {
  // A line that starts with character 3 is centred in the message box.
  if (balance == 0) return {false, "\x03Скобки в порядке"};
  char text[80];
  long long missing = balance > 0 ? balance : -balance;
  std::snprintf(text, sizeof text, "\x03Не хватает %lld %c скобок", missing,
                balance > 0 ? ')' : '(');
  return {true, text};
}
