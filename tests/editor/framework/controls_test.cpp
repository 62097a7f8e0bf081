// Controls sent events directly: input-line editing, static-text layout, list viewers with
// their scroll bars, clusters, wide characters at clip edges.
#include "cluster.h"
#include "dialog.h"
#include "input_line.h"
#include "list_viewer.h"
#include "scroll_bar.h"
#include "scroller.h"
#include "static_text.h"
#include "test_app.h"
#include "text.h"

namespace {

// Feeds hand-made key and paste events straight into controls and compares their public fields,
// screen rows or golden dumps. The fixture puts a dialog on the desktop and tests insert their
// controls into it; app.redraw() must come before the screen is read. Text layout, hot letters and
// wildcards are checked as plain functions. The scroller test differs: it queues its keys and lets
// app.run() deliver them.
TEvent keyEvent(uint16_t code, char32_t ch = 0, uint8_t shift = 0) {
  TEvent e;
  e.what = evKeyDown;
  e.keyDown.keyCode = code;
  e.keyDown.charCode = ch;
  e.keyDown.shiftState = shift;
  return e;
}

struct ControlsTest : AppTest {
  TDialog* dialog = nullptr;
  void SetUp() override {
    AppTest::SetUp();
    dialog = new TDialog(TRect(0, 0, 50, 14), "T");
    app.desktop->insert(dialog);
  }
  // Goes past the event queue and the dialog, so the view gets the event whatever the focus would
  // have decided.
  void send(TView* v, TEvent e) { v->handleEvent(e); }
};

TEST_F(ControlsTest, InputLineEditing) {
  struct Step {
    TEvent event;
    const char* want;
    int cursor;
  };
  auto* in = new TInputLine(TRect(1, 1, 12, 2), 8);
  dialog->insert(in);
  in->select();
  // The steps share one control: each starts from the text, cursor, selection and insert mode the
  // step before left. A code such as 0x1E61 has the scan code in the high byte and the ASCII
  // letter in the low one; kbUnicode goes with characters given only by charCode.
  const Step steps[] = {
      {keyEvent(kbUnicode, U'ф'), "ф", 1},
      {keyEvent(0x1E61, U'a'), "фa", 2},
      {keyEvent(kbHome), "фa", 0},
      {keyEvent(kbUnicode, U'Ж'), "Жфa", 1},
      {keyEvent(kbDel), "Жa", 1},
      {keyEvent(kbEnd), "Жa", 2},
      {keyEvent(kbBack), "Ж", 1},
      {keyEvent(kbLeft, 0, kbShift), "Ж", 0},  // selects the letter
      {keyEvent(0x3062, U'b'), "b", 1},        // typing replaces the selection
      {keyEvent(kbIns), "b", 1},               // overwrite mode
      {keyEvent(kbHome), "b", 0},
      {keyEvent(0x2E63, U'c'), "c", 1},
      {keyEvent(kbCtrlY), "", 0},
  };
  for (const Step& s : steps) {
    send(in, s.event);
    EXPECT_EQ(in->getData(), s.want);
    EXPECT_EQ(in->curPos, s.cursor) << s.want;
  }
  // At most maxLen characters, from keys and from a paste (first line only).
  TEvent paste;
  paste.what = evPaste;
  paste.paste = "0123456789\nsecond";
  send(in, paste);
  EXPECT_EQ(in->getData(), "01234567");
  // The line already holds its 8 characters, so x is dropped, although the steps above left
  // overwrite mode on.
  send(in, keyEvent(0x2D78, U'x'));
  EXPECT_EQ(in->getData(), "01234567");
}

TEST_F(ControlsTest, InputLineScrollsWithArrowsAtTheEnds) {
  auto* in = new TInputLine(TRect(1, 1, 9, 2), 40);
  dialog->insert(in);
  in->select();
  in->setData("абвгдежзийклмн");
  in->selectAll(false);
  send(in, keyEvent(kbEnd));
  app.redraw();
  TPoint o = in->makeGlobal({0, 0});
  // Of the 8 columns the first and last are kept for the arrows, which leaves 6. With the cursor
  // after the 14th letter, the last five letters and the cursor's own cell fill them.
  EXPECT_EQ(rowText(app.screen(), o.y, o.x, 8), "◄йклмн  ");
  send(in, keyEvent(kbHome));
  app.redraw();
  EXPECT_EQ(rowText(app.screen(), o.y, o.x, 8), " абвгде►");
}

TEST(LayoutText, CentredLinesWrapsAndLineBreaks) {
  struct Case {
    // The second literal is split after \x03 because a hex escape would otherwise take the b as
    // one more digit.
    const char* text;
    int width;
    std::vector<std::pair<std::string, bool>> want;
  } cases[] = {
      {"\x03Скобки в порядке", 30, {{"Скобки в порядке", true}}},
      {"a\n\x03"
       "b\nc",
       10,
       {{"a", false}, {"b", true}, {"c", false}}},
      {"one two three", 7, {{"one two", false}, {"three", false}}},
      {"abcdefghij", 4, {{"abcd", false}, {"efgh", false}, {"ij", false}}},
      {"", 5, {{"", false}}},
  };
  // "one two" fits width 7 exactly and the space at the break is dropped. A word longer than the
  // line is cut, 10 letters at width 4 giving 4, 4 and 2. Empty text still gives one empty line.
  for (const Case& c : cases) {
    std::vector<TTextLine> lines = layoutText(c.text, c.width);
    ASSERT_EQ(lines.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.want[i].first) << c.text;
      EXPECT_EQ(lines[i].centred, c.want[i].second) << c.text;
    }
  }
}

TEST(Text, HotLettersAndWildcards) {
  EXPECT_EQ(hotChar("К~a~скадное размещение"), U'a');  // the Latin letter
  EXPECT_EQ(hotChar("Отмена"), 0u);
  EXPECT_EQ(cstrWidth("~Ф~айл"), 4);
  EXPECT_EQ(foldCase(U'Ф'), U'ф');
  // Ё and ё are 80 code points apart, Ф and ф only 32, so a single offset for Cyrillic would fail
  // here.
  EXPECT_EQ(foldCase(U'Ё'), U'ё');
  EXPECT_TRUE(wildcardMatch(U"*.LSP", U"test.lsp"));
  EXPECT_TRUE(wildcardMatch(U"*.l?p", U"A.LSP"));
  // The pattern has to cover the whole name, not just a part of it.
  EXPECT_FALSE(wildcardMatch(U"*.lsp", U"test.lsp.bak"));
  EXPECT_TRUE(wildcardMatch(U"*", U""));
  EXPECT_TRUE(wildcardMatch(U"Файл*", U"файл1.lsp"));
  // A long name against many stars must not take exponential time.
  std::u32string name(2000, U'a');
  EXPECT_FALSE(wildcardMatch(U"*a*a*a*a*a*a*a*a*b", name));
}

TEST_F(ControlsTest, ListViewerKeysAndScrollBar) {
  auto* bar = new TScrollBar(TRect(21, 1, 22, 6));
  dialog->insert(bar);
  auto* list = new TListBox(TRect(1, 1, 21, 6), 1, bar);
  dialog->insert(list);
  std::vector<std::string> items;
  for (int i = 0; i < 20; ++i) items.push_back("item " + std::to_string(i));
  list->newList(items);
  list->select();
  send(list, keyEvent(kbDown));
  send(list, keyEvent(kbPgDn));
  // Down goes to item 1 and PgDn five rows on to 6. The list shows 5 rows, so the top becomes 2
  // and item 6 is the last one visible.
  EXPECT_EQ(list->focused, 6);
  EXPECT_EQ(list->topItem, 2);
  EXPECT_EQ(bar->value, 6);
  send(list, keyEvent(kbCtrlPgDn));
  EXPECT_EQ(list->focused, 19);
  EXPECT_EQ(list->topItem, 15);
  bar->setValue(3);  // the bar moves the list
  EXPECT_EQ(list->focused, 3);
  EXPECT_EQ(list->topItem, 3);
  send(list, keyEvent(kbUp));
  send(list, keyEvent(kbCtrlPgUp));
  // Up on the first item stays there instead of going to -1.
  send(list, keyEvent(kbUp));
  EXPECT_EQ(list->focused, 0);
  list->newList({});
  send(list, keyEvent(kbDown));  // an empty list takes keys without harm
  EXPECT_EQ(list->focused, 0);
  app.redraw();
  std::string diff = compareGolden("list_empty", dumpScreen(app.screen(), TRect(1, 2, 25, 8)));
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST_F(ControlsTest, ClustersToggleAndChoose) {
  auto* boxes = new TCheckBoxes(TRect(1, 1, 30, 3), {"~О~дин", "~Д~ва", "~Т~ри"});
  auto* radios = new TRadioButtons(TRect(1, 4, 30, 6), {"~А~", "~Б~", "~В~"});
  dialog->insert(boxes);
  dialog->insert(radios);
  boxes->select();
  send(boxes, keyEvent(kbSpace, U' '));
  send(boxes, keyEvent(kbDown));
  send(boxes, keyEvent(kbDown));
  send(boxes, keyEvent(kbSpace, U' '));
  // Space sets bit 0, two Downs reach the third box and Space sets bit 2.
  EXPECT_EQ(boxes->value, 0b101u);
  radios->select();
  send(radios, keyEvent(kbDown));
  // Radio buttons choose as the cursor moves, without Space, and value is the index of the button,
  // not a bit mask.
  EXPECT_EQ(radios->value, 1u);
  app.redraw();
  std::string diff = compareGolden("clusters", dumpScreen(app.screen(), TRect(1, 2, 31, 8)));
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST_F(ControlsTest, WideCharactersAreNeverCutInHalf) {
  // A wide character that would straddle the right edge of a view becomes a blank.
  auto* t = new TStaticText(TRect(1, 1, 6, 2), "ab漢字");
  dialog->insert(t);
  app.redraw();
  TPoint o = t->makeGlobal({0, 0});
  // 漢 takes columns 2 and 3; 字 would need columns 4 and 5, and the view ends after 4.
  EXPECT_EQ(rowText(app.screen(), o.y, o.x, 5), "ab漢 ");
  EXPECT_EQ(app.screen().at(o.x + 3, o.y).ch, 0u);
  EXPECT_EQ(app.screen().at(o.x + 4, o.y).ch, U' ');
}

}  // namespace

namespace {

TEST_F(ControlsTest, ViewsOfNoSizeOrTinySizeDrawWithoutHarm) {
  auto* in = new TInputLine(TRect(1, 1, 1, 2), 10);
  dialog->insert(in);
  in->setData("abc");
  auto* w = new TWindow(TRect(0, 0, 3, 2), "Очень длинный заголовок", 5);
  app.desktop->insert(w);
  auto* bar = new TScrollBar(TRect(0, 0, 1, 1));
  w->insert(bar);
  // A range of a billion on a bar one cell long leaves the indicator no room to move.
  bar->setParams(5, 0, 1000000000, 10, 1);
  auto* list = new TListBox(TRect(0, 0, 0, 0), 3, nullptr);
  dialog->insert(list);
  list->newList({"a", "b"});
  app.redraw();
  // Screen row 1 is the desktop's first row. The ▲ is the one-cell scroll bar, drawn over the left
  // corner of the frame.
  EXPECT_EQ(rowText(app.screen(), 1, 0, 3), "▲═╗");  // no icons over the corners
}

}  // namespace

namespace {

TEST_F(AppTest, AScrollerFollowsItsBarsAndTheBarsTakeTheKeys) {
  auto* w = addWindow(app, TRect(0, 0, 20, 8), "S", 1);
  TScrollBar* v = w->standardScrollBar(sbVertical | sbHandleKeyboard);
  TScrollBar* h = w->standardScrollBar(sbHorizontal | sbHandleKeyboard);
  auto* s = new TScroller(TRect(1, 1, 19, 7), h, v);
  w->insert(s);
  s->select();
  s->setLimit(50, 100);
  EXPECT_EQ(v->maxVal, 94);  // 100 lines, 6 shown
  // The scroller is 18 columns wide: 50 - 18 = 32.
  EXPECT_EQ(h->maxVal, 32);
  src.key(kbDown);
  src.key(kbPgDn);
  src.key(kbRight);
  // Down adds 1 line and PgDn 5, one less than the 6 shown. The scroller has the focus, but the
  // bars made with sbHandleKeyboard act on the keys.
  src.then([&] { EXPECT_EQ(s->delta, TPoint({1, 6})); });
  src.key(kbAltX);
  app.run();
  s->scrollTo(500, -3);  // clamped to the area
  EXPECT_EQ(s->delta, TPoint({32, 0}));
  EXPECT_EQ(h->value, 32);
  // 5 by 5 is less than the 18 by 6 shown, so the limits must stop at 0 rather than go negative.
  s->setLimit(5, 5);  // an area smaller than the view
  EXPECT_EQ(s->delta, TPoint({0, 0}));
}

}  // namespace
