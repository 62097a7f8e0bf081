// The editing engine: movement, typing in both modes, auto-indent, deletions, blocks, the
// clipboard, search and replace, undo of each, and the layout of tabs and characters.
#include "editor_core.h"

#include <gtest/gtest.h>

namespace {

// Runs the editing engine without any view: each test loads a byte string, issues commands and
// checks text, cursor, selection, encoding or undo. A loaded text starts with the cursor at 0 in
// insert mode. Cursor positions are byte offsets, while columns count characters with tabs widened
// to the next multiple of 8. The clipboard is a static pointer shared by all engines, so the test
// that points it at a local engine must set it back to null before returning.
TEditorCore with_text(const std::string& s) {
  TEditorCore core;
  core.load(std::vector<char>(s.begin(), s.end()));
  return core;
}

// The result of type_char is ignored, so a character the encoding can't hold would be skipped
// silently here.
void type(TEditorCore& core, std::u32string_view chars) {
  for (char32_t c : chars) core.type_char(c);
}

TEST(EditorCore, TypingInsertOverwriteAndUndoAsOneWord) {
  TEditorCore core = with_text("abc\n");
  type(core, U"xy");
  EXPECT_EQ(core.text(), "xyabc\n");
  core.toggle_insert_mode();
  type(core, U"Z");
  EXPECT_EQ(core.text(), "xyZbc\n");
  core.move(TMove::line_end, false);
  type(core, U"!");  // overwrite at the line end appends
  EXPECT_EQ(core.text(), "xyZbc!\n");
  core.undo();  // the "!" after the cursor moved
  EXPECT_EQ(core.text(), "xyZbc\n");
  core.undo();  // "xy" typed and "Z" overwritten next to it: one word
  EXPECT_EQ(core.text(), "abc\n");
  EXPECT_FALSE(core.undo());
  // Redo brings back one group, the xy and the Z together; the "!" was a group of its own and
  // would need a second redo.
  EXPECT_TRUE(core.redo());
  EXPECT_EQ(core.text(), "xyZbc\n");
}

TEST(EditorCore, EnterIndentsUnderTheLineAboveUnlessSwitchedOff) {
  TEditorCore core = with_text("  \t(defun f");
  core.move(TMove::line_end, false);
  // The new line copies the leading blanks byte for byte, two spaces and a tab, not the same width
  // in spaces.
  core.new_line();
  type(core, U"x");
  EXPECT_EQ(core.text(), "  \t(defun f\n  \tx");
  core.toggle_auto_indent();
  core.new_line();
  EXPECT_EQ(core.text(), "  \t(defun f\n  \tx\n");
}

TEST(EditorCore, CrLfTextsKeepTheirLineEndsAndTreatThemAsOne) {
  TEditorCore core = with_text("ab\r\ncd\r\n");
  core.move(TMove::line_end, false);
  EXPECT_EQ(core.cursor(), 2u);
  core.move(TMove::char_right, false);
  EXPECT_EQ(core.cursor(), 4u);  // over the whole CR LF
  core.backspace();
  EXPECT_EQ(core.text(), "abcd\r\n");
  // Enter follows the line ends of the text and puts in CR LF, not a bare LF.
  core.new_line();
  EXPECT_EQ(core.text(), "ab\r\ncd\r\n");
}

TEST(EditorCore, Utf8CharactersAreOneColumnAndMoveWhole) {
  TEditorCore core = with_text("жук\tx");
  EXPECT_EQ(core.encoding(), TTextEncoding::utf8);
  core.move(TMove::char_right, false);
  EXPECT_EQ(core.cursor(), 2u);
  core.move(TMove::line_end, false);
  EXPECT_EQ(core.cursor_column(), 9u);  // three letters, the tab to column 8, x
  core.move(TMove::char_left, false);
  EXPECT_EQ(core.cursor_column(), 8u);
  core.move(TMove::char_left, false);
  // One step left crosses the whole tab, from column 8 to column 3.
  EXPECT_EQ(core.cursor_column(), 3u);
  core.delete_char();
  EXPECT_EQ(core.text(), "жукx");
}

TEST(EditorCore, InvalidUtf8IsShownAndTypedInCodePage866) {
  TEditorCore core = with_text("\x8F\xE0\xA8\xA2\xA5\xE2");  // "Привет" in code page 866
  EXPECT_EQ(core.encoding(), TTextEncoding::cp866);
  std::vector<TEditorCore::TCellText> cells;
  core.line_cells(0, 0, 80, cells);
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0].ch, U'П');
  core.move(TMove::line_end, false);
  EXPECT_TRUE(core.type_char(U'ё'));
  // A refused character leaves the text alone: below, only the byte 0xF1 for ё has been added.
  EXPECT_FALSE(core.type_char(U'日'));  // no byte for it
  EXPECT_EQ(core.text(), "\x8F\xE0\xA8\xA2\xA5\xE2\xF1");
}

TEST(EditorCore, WordsLinesAndTheTextEnds) {
  TEditorCore core = with_text("(setq abc 12)\nline two\nthree");
  core.move(TMove::word_right, false);
  EXPECT_EQ(core.cursor(), 1u);
  core.move(TMove::word_right, false);
  EXPECT_EQ(core.cursor(), 6u);
  core.move(TMove::word_left, false);
  EXPECT_EQ(core.cursor(), 1u);
  core.move(TMove::line_down, false);
  core.move(TMove::line_down, false);
  // The first line takes 14 bytes with its newline and the second 9, so "three" begins at 23;
  // keeping column 1 gives 24.
  EXPECT_EQ(core.cursor(), 24u);  // column 1 of "three"
  // With true the other end of the selection stays at 24, so everything from 0 up to there is
  // selected.
  core.move(TMove::text_start, true);
  EXPECT_EQ(core.selected_text(), "(setq abc 12)\nline two\nt");
  core.move(TMove::text_end, false);
  EXPECT_EQ(core.cursor(), core.buffer().size());
}

TEST(EditorCore, DeletionKeys) {
  struct Case {
    void (TEditorCore::*op)();
    size_t cursor;
    const char* result;
  };
  const Case cases[] = {
      {&TEditorCore::delete_word, 1, "(abc 12)\nxy"},
      {&TEditorCore::delete_line, 3, "xy"},
      {&TEditorCore::delete_to_line_end, 5, "(setq\nxy"},
      {&TEditorCore::delete_to_line_start, 5, " abc 12)\nxy"},
      {&TEditorCore::backspace, 14, "(setq abc 12)xy"},
      {&TEditorCore::delete_char, 13, "(setq abc 12)xy"},
  };
  // Each case gets a fresh engine, so one undo must restore the whole text. Deleting a word also
  // takes the blank after it. Backspace at 14 and delete at 13 both remove the newline at offset
  // 13 and join the lines.
  for (const Case& c : cases) {
    TEditorCore core = with_text("(setq abc 12)\nxy");
    core.set_cursor(c.cursor, false);
    (core.*c.op)();
    EXPECT_EQ(core.text(), c.result) << c.cursor;
    core.undo();
    EXPECT_EQ(core.text(), "(setq abc 12)\nxy");
  }
}

TEST(EditorCore, BlocksStayMarkedWhileTheCursorGoesToCopyOrMoveThem) {
  TEditorCore core = with_text("one two three");
  core.set_cursor(4, false);
  core.mark_block_start();
  core.set_cursor(8, false);
  core.mark_block_end();
  EXPECT_EQ(core.selected_text(), "two ");
  core.move(TMove::text_end, false);  // the selection goes, the block stays
  EXPECT_FALSE(core.has_selection());
  // The copy goes in at the cursor and becomes the marked block, which is why the move below takes
  // the copy and not the original.
  core.copy_block();
  EXPECT_EQ(core.text(), "one two threetwo ");
  EXPECT_EQ(core.selected_text(), "two ");
  core.set_cursor(0, false);
  // Taking the block out and putting it in again is a single undo step.
  core.move_block();  // the copy moves to the front
  EXPECT_EQ(core.text(), "two one two three");
  core.undo();
  EXPECT_EQ(core.text(), "one two threetwo ");
  // A new selection takes over as the block, so "one " is deleted and not the "two " marked
  // before.
  core.set_selection(0, 4);
  core.delete_block();
  EXPECT_EQ(core.text(), "two threetwo ");
  core.hide_block();
  core.copy_block();  // no block: nothing
  EXPECT_EQ(core.text(), "two threetwo ");
}

TEST(EditorCore, ClipboardCutCopyPasteWithoutClipboardUndo) {
  TEditorCore clip;
  clip.undo_history().set_enabled(false);
  TEditorCore::clipboard = &clip;
  TEditorCore core = with_text("alpha beta");
  EXPECT_FALSE(core.clipboard_has_text());
  core.set_selection(0, 6);
  EXPECT_TRUE(core.cut());
  EXPECT_EQ(core.text(), "beta");
  EXPECT_TRUE(core.clipboard_has_text());
  core.move(TMove::text_end, false);
  EXPECT_TRUE(core.paste());
  EXPECT_EQ(core.text(), "betaalpha ");
  EXPECT_FALSE(clip.undo_history().can_undo());
  // The first undo takes back the paste, the second the cut.
  core.undo();
  core.undo();
  EXPECT_EQ(core.text(), "alpha beta");
  TEditorCore::clipboard = nullptr;
}

TEST(EditorCore, FindAndReplaceWithPromptAndAll) {
  TEditorCore core = with_text("car Car cart car");
  EXPECT_TRUE(core.find_next("CAR", {false, true}));
  EXPECT_EQ(core.sel_start(), 0u);
  EXPECT_TRUE(core.find_next("CAR", {false, true}));
  EXPECT_EQ(core.sel_start(), 4u);
  // The search goes on after the last match and skips "cart" at 8, since only whole words count.
  // The next call fails because it does not wrap round to the start.
  EXPECT_TRUE(core.find_next("CAR", {false, true}));
  EXPECT_EQ(core.sel_start(), 13u);
  EXPECT_FALSE(core.find_next("CAR", {false, true}));

  core.set_cursor(0, false);
  int asked = 0;
  // Yes to the first question and no to the second. Matching case and whole words leaves only
  // offsets 0 and 13, so two questions are asked and the last car stays.
  auto prompt = [&] { return ++asked == 2 ? TReplaceAnswer::no : TReplaceAnswer::yes; };
  EXPECT_TRUE(core.replace("car", "bus", {true, true}, true, prompt));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(core.text(), "bus Car cart car");
  core.set_cursor(0, false);
  // Without a prompt function nothing is asked. Case and word limits are off, so "cart" becomes
  // "autot".
  EXPECT_TRUE(core.replace("car", "auto", {false, false}, true, nullptr));
  EXPECT_EQ(core.text(), "bus auto autot auto");
  core.undo();  // replace all is one step
  EXPECT_EQ(core.text(), "bus Car cart car");
  core.set_cursor(0, false);
  EXPECT_FALSE(core.replace("zzz", "y", {}, true, nullptr));
  // Replace all begins at the cursor and leaves it after the last replacement.
  core.set_cursor(4, false);
  EXPECT_TRUE(core.replace("car", "vehicle", {false, false}, true, nullptr));
  EXPECT_EQ(core.text(), "bus vehicle vehiclet vehicle");
  EXPECT_EQ(core.cursor(), core.buffer().size());
  core.undo();
  EXPECT_EQ(core.text(), "bus Car cart car");
  // Undo puts back the cursor as well as the text.
  EXPECT_EQ(core.cursor(), 4u);
}

TEST(EditorCore, TabsAndSelectionInTheCells) {
  TEditorCore core = with_text("a\tb");
  core.set_selection(1, 2);
  std::vector<TEditorCore::TCellText> cells;
  core.line_cells(0, 0, 80, cells);
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[0].ch, U'a');
  EXPECT_FALSE(cells[0].selected);
  // The selected tab fills columns 1 to 7, and all its cells are marked, not just the first.
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(cells[static_cast<size_t>(i)].selected);
  EXPECT_EQ(cells[8].ch, U'b');
  // A column inside the tab gives the tab's own offset; one past the end of the line gives the
  // line end.
  EXPECT_EQ(core.pos_at(0, 5), 1u);
  EXPECT_EQ(core.pos_at(0, 8), 2u);
  EXPECT_EQ(core.pos_at(0, 50), 3u);
}

TEST(EditorCore, ScrollingFollowsTheCursor) {
  std::string s;
  for (int i = 0; i < 100; ++i) s += "line " + std::to_string(i) + "\n";
  TEditorCore core = with_text(s);
  core.set_view_size(20, 10);
  core.move(TMove::page_down, false);
  core.track_cursor();
  // A page is 9 lines in a window of 10, and the top moves along by the same 9.
  EXPECT_EQ(core.top_line(), 9u);
  EXPECT_EQ(core.line_of_cursor(), 9u);
  core.move(TMove::window_bottom, false);
  EXPECT_EQ(core.line_of_cursor(), 18u);
  core.move(TMove::text_end, false);
  core.track_cursor();
  EXPECT_EQ(core.top_line(), 91u);
}

}  // namespace
