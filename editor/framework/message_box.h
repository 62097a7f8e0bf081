// Message boxes: a small dialog with a text (one %s or %d filled from the argument), a title
// chosen by its kind and a row of buttons; it returns the command of the button pressed.
#pragma once

#include <string>
#include <variant>

#include "geometry.h"

enum : uint16_t {
  mfWarning = 0x0000,
  mfError = 0x0001,
  mfInformation = 0x0002,
  mfConfirmation = 0x0003,
  mfYesButton = 0x0100,
  mfNoButton = 0x0200,
  mfOKButton = 0x0400,
  mfCancelButton = 0x0800,
  mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
  mfOKCancel = mfOKButton | mfCancelButton,
};

using TMessageArg = std::variant<std::monostate, long, std::string>;

// Fills the first %s or %d (and its flags and width, as printf reads them) from `arg`; "%%" is
// a percent sign. A directive whose type does not match the argument is filled with it all the
// same, and directives beyond the first stay as they are, so no text can misread memory.
std::string formatMessage(std::string_view format, const TMessageArg& arg);

// The title of a kind of box.
const char* messageBoxTitle(uint16_t aOptions);

uint16_t messageBox(const std::string& text, uint16_t aOptions, const TMessageArg& arg = {});
uint16_t messageBoxRect(const TRect& r, const std::string& text, uint16_t aOptions,
                        const TMessageArg& arg = {});
// Builds the box without running it (for callers that place or test it themselves).
class TDialog;
TDialog* makeMessageBox(const TRect& r, const std::string& text, uint16_t aOptions);
