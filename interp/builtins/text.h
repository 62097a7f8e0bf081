// ASCII character classes and the comparison kinds shared by the string and character
// built-ins. Only "A"-"Z", "a"-"z" and "0"-"9" are classified; bytes 128-255 belong to no
// class and never change case.
#pragma once

inline bool ascii_upper(int c) { return c >= 'A' && c <= 'Z'; }
inline bool ascii_lower(int c) { return c >= 'a' && c <= 'z'; }
inline bool ascii_letter(int c) { return ascii_upper(c) || ascii_lower(c); }
inline bool ascii_digit(int c) { return c >= '0' && c <= '9'; }
inline int ascii_upcase(int c) { return ascii_lower(c) ? c - 'a' + 'A' : c; }
inline int ascii_downcase(int c) { return ascii_upper(c) ? c - 'A' + 'a' : c; }

// The six kinds of the string and character comparisons, in the order of their built-ins.
enum class CompareKind { LESS, NOT_GREATER, EQUAL, NOT_EQUAL, NOT_LESS, GREATER };

inline bool compare_test(CompareKind kind, int a, int b) {
  switch (kind) {
    case CompareKind::LESS:
      return a < b;
    case CompareKind::NOT_GREATER:
      return a <= b;
    case CompareKind::EQUAL:
      return a == b;
    case CompareKind::NOT_EQUAL:
      return a != b;
    case CompareKind::NOT_LESS:
      return a >= b;
    case CompareKind::GREATER:
      return a > b;
  }
  return false;
}
