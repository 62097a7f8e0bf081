// The progress message some commands write over the bottom screen row while they work: a row
// of black on light grey (0x70), the highlighted parts in red (0x74), put straight into the
// screen outside the view tree; the next redraw of the status line covers it again.
#pragma once

#include <cstdint>
#include <string>

class TCellGrid;

constexpr uint8_t kProgressAttr = 0x70;
constexpr uint8_t kProgressHotAttr = 0x74;

// The text for a command code ("" when the code has no message). `name` follows the text for
// the file-loading code; `title` (the current window's) follows it for the save command.
std::string progressText(uint16_t code, const std::string& name, const std::string& title);
// Writes the message row over the bottom row of `screen`.
void writeProgressRow(TCellGrid& screen, const std::string& text);
