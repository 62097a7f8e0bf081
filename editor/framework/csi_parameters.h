// The numeric parameters of a terminal control sequence ("1;5" gives {1, 5}).
#pragma once

#include <string_view>
#include <vector>

// Fields are separated by ';' or ':'; an empty field counts as 0, other bytes are skipped, and
// each number stops growing at 100000 so that no input overflows it.
inline std::vector<int> csi_parameters(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      values.push_back(value);
      value = 0;
      any = true;
    }
  }
  if (any) values.push_back(value);
  return values;
}
