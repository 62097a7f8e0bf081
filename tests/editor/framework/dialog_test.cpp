// Dialogs and message boxes: layout and colours as golden screens, the commands that end them,
// the default button, histories shared between dialogs, the formatted argument.
#include "dialog.h"

#include <algorithm>

#include "button.h"
#include "cluster.h"
#include "input_line.h"
#include "label.h"
#include "message_box.h"
#include "palette.h"
#include "static_text.h"
#include "test_app.h"

namespace {

TDialog* aboutBox() {
  auto* d = new TDialog(TRect(0, 0, 35, 13), "О редакторе");
  d->options |= ofCentered;
  d->insert(new TStaticText(TRect(6, 2, 28, 9),
                            "\x03Текстовый\n\n\x03Редактор Лиспа\n\n\x03Версия 1.1, 1996 г.\n\n"
                            "\x03автор"));
  d->insert(new TButton(TRect(12, 10, 22, 12), "O~K~", cmOK, bfDefault));
  return d;
}

struct TFindDialog {
  TDialog* dialog;
  TInputLine* input;
  TCheckBoxes* boxes;
};

TFindDialog findDialog() {
  auto* d = new TDialog(TRect(0, 0, 38, 12), "Найти");
  d->options |= ofCentered;
  auto* input = new TInputLine(TRect(3, 3, 32, 4), 80);
  d->insert(input);
  d->insert(new TLabel(TRect(2, 2, 19, 3), "~Т~екст для поиска", input));
  d->insert(new THistory(TRect(32, 3, 35, 4), input, 10));
  auto* boxes =
      new TCheckBoxes(TRect(3, 5, 35, 7), {"~Р~азличие больш.и мал.букв", "~Т~олько целое слово"});
  d->insert(boxes);
  d->insert(new TButton(TRect(14, 9, 24, 11), "O~K~", cmOK, bfDefault));
  d->insert(new TButton(TRect(26, 9, 36, 11), "Отмена", cmCancel, bfNormal));
  return {d, input, boxes};
}

TRect centred(int w, int h) {
  // Centred in the desktop, which starts on screen row 1.
  return TRect((80 - w) / 2, 1 + (23 - h) / 2, (80 - w) / 2 + w + 2, 1 + (23 - h) / 2 + h + 1);
}

TEST_F(AppTest, AboutBoxLayout) {
  snapLater("dialog_about", centred(35, 13));
  src.key(kbEnter);
  EXPECT_EQ(app.executeDialog(aboutBox()), cmOK);
}

TEST_F(AppTest, MessageBoxesByKindWithTheirButtons) {
  snapLater("message_error_brackets", centred(40, 9));
  src.key(kbEnter);
  EXPECT_EQ(messageBox("\x03Не хватает %d ) скобок", mfError | mfOKButton, 1L), cmOK);
  snapLater("message_save_modified", centred(40, 9));
  src.text(U"н");  // the hot letter of "~Н~ет"
  EXPECT_EQ(messageBox("%s был изменен. Записать?", mfInformation | mfYesNoCancel,
                       std::string("/home/u/A.LSP")),
            cmNo);
  src.key(kbEsc);
  EXPECT_EQ(messageBox("Скобки в порядке", mfInformation | mfOKButton), cmCancel);
  src.key(kbTab);
  src.key(kbEnter);  // the focused button is the default
  EXPECT_EQ(messageBox("?", mfConfirmation | mfYesNoCancel), cmNo);
}

TEST(MessageBoxTitles, OneTitlePerKind) {
  EXPECT_STREQ(messageBoxTitle(mfWarning), "Предупрежд.");
  EXPECT_STREQ(messageBoxTitle(mfError), "Ошибка");
  EXPECT_STREQ(messageBoxTitle(mfInformation), "Информация");
  EXPECT_STREQ(messageBoxTitle(mfConfirmation), "Подтвержд.");
}

TEST(FormatMessage, FillsOneArgumentAndNothingElse) {
  struct Case {
    const char* format;
    TMessageArg arg;
    const char* want;
  } cases[] = {
      {"Не хватает %d ) скобок", 3L, "Не хватает 3 ) скобок"},
      {"Ошибка в чтении файла %s.", std::string("/a/b.lsp"), "Ошибка в чтении файла /a/b.lsp."},
      {"%5d|%-4s|", 42L, "   42|%-4s|"},
      {"100%% %s", std::string("x"), "100% x"},
      {"%s and %s", std::string("one"), "one and %s"},
      {"%d", std::string("text"), "text"},  // the wrong type is still only text
      {"%n %p %x", 5L, "%n %p %x"},
      {"trailing %", {}, "trailing %"},
      {"%s", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(formatMessage(c.format, c.arg), c.want) << c.format;
}

TEST_F(AppTest, FindDialogStartsOnItsFirstControlAndRecordsTheHistory) {
  TFindDialog f = findDialog();
  snapLater("dialog_find", centred(38, 12));
  src.then([&] { EXPECT_TRUE(f.input->getState(sfFocused)); });
  src.text(U"defun");
  src.key(kbTab);
  src.key(kbSpace);  // case sensitive on
  src.key(kbEnter);
  EXPECT_EQ(app.desktop->execView(f.dialog), cmOK);
  EXPECT_EQ(f.input->getData(), "defun");
  EXPECT_EQ(f.boxes->value, 1u);
  delete f.dialog;
  EXPECT_EQ(historyList(10), std::vector<std::string>({"defun"}));

  // A second dialog on list 10 offers the text; the arrow key opens the list.
  TFindDialog g = findDialog();
  src.text(U"setq");
  src.key(kbDown);
  snapLater("dialog_history_open", centred(38, 12));
  src.key(kbDown);
  src.key(kbEnter);  // takes "defun" back from the list
  src.then([&] { EXPECT_EQ(g.input->getData(), "defun"); });
  src.key(kbEsc);
  EXPECT_EQ(app.desktop->execView(g.dialog), cmCancel);
  delete g.dialog;
  // "setq" went in when the list opened; the input line records its text again as it loses
  // the focus.
  EXPECT_EQ(historyList(10), std::vector<std::string>({"defun", "setq"}));
}

TEST_F(AppTest, LabelsAndCheckBoxesAnswerTheirHotLetters) {
  TFindDialog f = findDialog();
  src.key(kbTab);  // to the check boxes, where plain letters are hot letters
  src.text(U"т");  // "~Т~олько целое слово"
  src.key(kbTab);
  src.key(kbTab);
  src.key(kbTab);  // back to the input line through the buttons
  src.then([&] { EXPECT_TRUE(f.input->getState(sfFocused)); });
  src.text(U"т");  // typed into the input line, not a hot letter
  src.key(kbEsc);
  app.desktop->execView(f.dialog);
  EXPECT_EQ(f.boxes->value, 2u);
  EXPECT_EQ(f.input->getData(), "т");
  delete f.dialog;
}

TEST_F(AppTest, MessageBoxRectPlacesTheBoxWhereAsked) {
  TDialog* d =
      makeMessageBox(TRect(20, 1, 60, 8), "Заменить это вхождение?", mfInformation | mfYesNoCancel);
  app.desktop->insert(d);
  app.redraw();
  std::string diff =
      compareGolden("message_replace_prompt", dumpScreen(app.screen(), TRect(20, 2, 62, 10)));
  EXPECT_TRUE(diff.empty()) << diff;
}

}  // namespace

namespace {

TEST_F(AppTest, AltWithALatinHotLetterPressesAButton) {
  src.key(kbAltK);  // "O~K~"
  EXPECT_EQ(messageBox("?", mfConfirmation | mfOKCancel), cmOK);
}

TEST(Palette, TheEntriesTheTextsRelyOn) {
  const TPalette& p = colorPalette();
  EXPECT_EQ(p.size(), 136u);  // 135 entries from 1
  EXPECT_EQ(p[cpBackground], 0x71);
  EXPECT_EQ(p[cpMenuNormal], 0x70);    // black on light grey: menus, status line, clock
  EXPECT_EQ(p[cpMenuShortcut], 0x74);  // red on light grey: hot letters and key names
  EXPECT_EQ(p[cpMenuSelected], 0x20);  // black on green
  EXPECT_EQ(p[cpMenuDisabled], 0x78);  // dark grey
  EXPECT_EQ(p[int{dpGrayDialog} + cdButtonNormal - 1], 0x20);
  EXPECT_EQ(p[int{wpBlueWindow} + cwFrameActive - 1], 0x1F);
  // Only the reserved last entry of each window and dialog block is empty.
  const int reserved[] = {15, 23, 31, 63, 95, 127};
  for (int i = 1; i <= kPaletteSize; ++i) {
    if (std::find(std::begin(reserved), std::end(reserved), i) == std::end(reserved)) {
      EXPECT_NE(p[static_cast<size_t>(i)], 0) << i;
    }
  }
}

}  // namespace

namespace {

TEST_F(AppTest, TabFollowsTheOrderOfInsertionAndShiftTabGoesBack) {
  TFindDialog f = findDialog();
  std::vector<TView*> focused;
  auto record = [&] { src.then([&] { focused.push_back(f.dialog->current); }); };
  record();
  for (int i = 0; i < 4; ++i) {
    src.key(kbTab);
    record();
  }
  src.key(kbShiftTab);
  record();
  src.key(kbEsc);
  app.desktop->execView(f.dialog);
  ASSERT_EQ(focused.size(), 6u);
  EXPECT_EQ(focused[0], f.input);
  EXPECT_EQ(focused[1], f.boxes);
  EXPECT_NE(dynamic_cast<TButton*>(focused[2]), nullptr);  // OK
  EXPECT_NE(dynamic_cast<TButton*>(focused[3]), nullptr);  // Cancel
  EXPECT_EQ(focused[4], f.input);                          // round again
  EXPECT_NE(dynamic_cast<TButton*>(focused[5]), nullptr);  // back to Cancel
  delete f.dialog;
}

TEST_F(AppTest, ADoubleClickOnTheTitleLineZoomsAWindow) {
  TWindow* w = addWindow(app, TRect(10, 5, 50, 15), "W", 1);
  src.click({30, 6});
  src.click({30, 6}, true);
  src.key(kbAltX);
  app.run();
  EXPECT_EQ(w->getBounds(), app.desktop->getExtent());
}

}  // namespace
