// ASCII character classes and the comparison kinds shared by the string and character
// built-ins. Only "A"-"Z", "a"-"z" and "0"-"9" are classified; bytes 128-255 belong to no
// class and never change case.
#pragma once

#include <cstdint>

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

// What comparing the bytes a[i1..e1) with b[i2..e2) gives: the index into the first string
// where the result was decided, COMPARED_FALSE (NIL), or COMPARED_TRUE (T, which only EQUAL
// gives).
constexpr int32_t COMPARED_FALSE = -1;
constexpr int32_t COMPARED_TRUE = -2;

inline int32_t compare_texts(CompareKind kind, bool fold, const char* a, int32_t i1, int32_t e1,
                             const char* b, int32_t i2, int32_t e2) {
  // The common stretch, byte by byte until the first difference, with a loop of its own for
  // each of fold and no fold.
  const int32_t n = e1 - i1 < e2 - i2 ? e1 - i1 : e2 - i2;
  const auto* p = reinterpret_cast<const unsigned char*>(a) + i1;
  const auto* q = reinterpret_cast<const unsigned char*>(b) + i2;
  int32_t k = 0;
  if (fold) {
    while (k < n && ascii_downcase(p[k]) == ascii_downcase(q[k])) ++k;
  } else {
    while (k < n && p[k] == q[k]) ++k;
  }
  i1 += k;
  i2 += k;
  if (k < n) {
    int x = fold ? ascii_downcase(p[k]) : p[k];
    int y = fold ? ascii_downcase(q[k]) : q[k];
    if (kind == CompareKind::EQUAL) return COMPARED_FALSE;
    if (kind == CompareKind::NOT_EQUAL) return i1;
    return compare_test(kind, x, y) ? i1 : COMPARED_FALSE;
  }
  bool first_done = i1 >= e1;  // the first range is exhausted
  bool second_done = i2 >= e2;
  bool holds = false;
  switch (kind) {
    case CompareKind::LESS:
      holds = first_done && !second_done;
      break;
    case CompareKind::NOT_GREATER:
      holds = first_done;
      break;
    case CompareKind::EQUAL:
      return first_done && second_done ? COMPARED_TRUE : COMPARED_FALSE;
    case CompareKind::NOT_EQUAL:
      holds = !(first_done && second_done);
      break;
    case CompareKind::NOT_LESS:
      holds = second_done;
      break;
    case CompareKind::GREATER:
      holds = second_done && !first_done;
      break;
  }
  return holds ? i1 : COMPARED_FALSE;
}
