// The parenthesis count and its reports, on texts and selections.
#include "app/bracket_checker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int64_t balance_of(const std::string& text, size_t start, size_t end) {
  return bracket_balance([&](size_t pos) { return static_cast<uint8_t>(text[pos]); }, start, end);
}

int64_t balance_of(const std::string& text) { return balance_of(text, 0, text.size()); }

TEST(BracketChecker, CountsEveryParenthesisWhateverSurroundsIt) {
  struct Case {
    const char* text;
    int64_t balance;
  } cases[] = {
      {"", 0},      {"(defun f (x) (+ x 1)", 1},
      {"(a))", -1}, {"(princ \")\")", -1},  // inside a string it counts like any other
      {"; (\n", 1},                         // so does one after a semicolon
      {"#\\(", 1},                          // and a character literal
      {")(", 0},                            // order does not matter
      {"((((", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(balance_of(c.text), c.balance) << c.text;
}

TEST(BracketChecker, TheSelectionEndIsNotCounted) {
  EXPECT_EQ(balance_of("(a b)", 0, 4), 1);
  EXPECT_EQ(balance_of("(a b)", 0, 5), 0);
  EXPECT_EQ(balance_of("(a b)", 4, 5), -1);
}

TEST(BracketChecker, ABalanceBeyondSixteenBitsIsExact) {
  // The old 16-bit counter wrapped after 32767 unmatched parentheses.
  std::string text(40000, '(');
  EXPECT_EQ(balance_of(text), 40000);
  EXPECT_EQ(bracket_report(40000).text, "\x03Не хватает 40000 ) скобок");
}

TEST(BracketChecker, Reports) {
  struct Case {
    int64_t balance;
    bool is_error;
    const char* text;
  } cases[] = {
      {0, false, "\x03Скобки в порядке"},
      {1, true, "\x03Не хватает 1 ) скобок"},
      {-3, true, "\x03Не хватает 3 ( скобок"},
  };
  for (const Case& c : cases) {
    TBracketReport report = bracket_report(c.balance);
    EXPECT_EQ(report.is_error, c.is_error) << c.balance;
    EXPECT_EQ(report.text, c.text) << c.balance;
  }
}

}  // namespace
