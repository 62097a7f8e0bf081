// Message boxes and their one-argument formatting.
#include "message_box.h"

#include <algorithm>
#include <cstdlib>

#include "button.h"
#include "desktop.h"
#include "dialog.h"
#include "program.h"
#include "static_text.h"
#include "text.h"

// Turns a text and at most one argument into a modal box and returns the command that closed it.
// messageBox centres a 40 by 9 rectangle and passes it to messageBoxRect, which formats the text,
// has makeMessageBox build the dialog and gives it to the running program to execute and delete.
// The low two bits of the options choose the title, the higher flags the buttons. Without a
// program nothing is shown and the answer is cmCancel.
std::string formatMessage(std::string_view format, const TMessageArg& arg) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out.push_back(c);
      continue;
    }
    if (format[i + 1] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool left = false;
    while (j < format.size() &&
           (format[j] == '-' || format[j] == '+' || format[j] == ' ' || format[j] == '0')) {
      left |= format[j] == '-';
      ++j;
    }
    int width = 0;
    // Digits stop being read once width reaches 1000, so it cannot overflow. In "%12345d" the loop
    // ends at 1234, the 5 is then no directive letter, and the text stays as written.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 1000)
      width = width * 10 + (format[j++] - '0');
    if (j < format.size() && format[j] == 'l') ++j;
    if (filled || j >= format.size() || (format[j] != 's' && format[j] != 'd')) {
      out.push_back(c);
      continue;
    }
    std::string value;
    // An empty argument (monostate) matches neither type, so the directive becomes just its
    // padding.
    if (const long* n = std::get_if<long>(&arg))
      value = std::to_string(*n);
    else if (const std::string* s = std::get_if<std::string>(&arg))
      value = *s;
    int pad = std::max(0, width - textWidth(value));
    if (!left) out.append(static_cast<size_t>(pad), ' ');
    out += value;
    if (left) out.append(static_cast<size_t>(pad), ' ');
    filled = true;
    // The loop's ++i then steps past the directive letter.
    i = j;
  }
  return out;
}

const char* messageBoxTitle(uint16_t aOptions) {
  switch (aOptions & 0x3) {
    case mfWarning:
      return "Предупрежд.";
    case mfError:
      return "Ошибка";
    case mfInformation:
      return "Информация";
    default:
      return "Подтвержд.";
  }
}

TDialog* makeMessageBox(const TRect& r, const std::string& text, uint16_t aOptions) {
  auto* d = new TDialog(r, messageBoxTitle(aOptions));
  d->insert(new TStaticText(TRect(3, 2, d->size.x - 2, d->size.y - 3), text));
  struct Choice {
    uint16_t flag;
    const char* title;
    uint16_t command;
  };
  static const Choice choices[] = {{mfYesButton, "~Д~а", cmYes},
                                   {mfNoButton, "~Н~ет", cmNo},
                                   {mfOKButton, "O~K~", cmOK},
                                   {mfCancelButton, "Отмена", cmCancel}};
  std::vector<TButton*> buttons;
  int x = 0;
  for (const Choice& s : choices) {
    if (!(aOptions & s.flag)) continue;
    // Buttons are laid out from column 0, 10 wide and 12 apart; the first one present becomes the
    // default.
    buttons.push_back(new TButton(TRect(x, d->size.y - 3, x + 10, d->size.y - 1), s.title,
                                  s.command, buttons.empty() ? bfDefault : bfNormal));
    x += 12;
  }
  // The row of buttons is centred.
  int shift = (d->size.x - (x - 2)) / 2;
  // x counts a gap after the last button. Two buttons in a 40-wide box leave x at 24, a row of 22
  // and a shift of 9.
  for (TButton* b : buttons) {
    b->moveTo(b->origin.x + shift, b->origin.y);
    d->insert(b);
  }
  if (!buttons.empty()) buttons.front()->select();
  return d;
}

uint16_t messageBoxRect(const TRect& r, const std::string& text, uint16_t aOptions,
                        const TMessageArg& arg) {
  TDialog* d = makeMessageBox(r, formatMessage(text, arg), aOptions);
  TProgram* app = TProgram::application;
  if (!app) {
    delete d;
    return cmCancel;
  }
  return app->executeDialog(d);
}

uint16_t messageBox(const std::string& text, uint16_t aOptions, const TMessageArg& arg) {
  TPoint s{40, 9};
  TProgram* app = TProgram::application;
  // Without a desktop, the area is that of an 80 by 25 screen less the menu and status lines; the
  // box then starts at 20,7.
  TPoint area = app && app->desktop ? app->desktop->size : TPoint{80, 23};
  TRect r(0, 0, s.x, s.y);
  r.move((area.x - s.x) / 2, (area.y - s.y) / 2);
  return messageBoxRect(r, text, aOptions, arg);
}
