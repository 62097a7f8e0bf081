// Undo and redo steps: merging of typing and deleting, groups, redo dropped by a new edit, any
// depth back and forth, and a history switched off.
#include "undo_history.h"

#include <gtest/gtest.h>

#include "text_buffer.h"

namespace {

// Applies an edit to the buffer and records it, as the editor does.
void edit(TTextBuffer& buf, TUndoHistory& undo, TUndoKind kind, size_t pos, size_t remove,
          const std::string& insert) {
  // The removed text is read out before the erase below. Afterwards it is gone from the buffer,
  // and the recorded change would have nothing to put back on undo.
  TTextChange change{pos, buf.text(pos, remove), insert};
  // The state before the edit stands at the end of the removed range, the state after it at the
  // end of the inserted text. A backspace at 4 is thus recorded as going from 5 to 4.
  TEditState before{pos + remove, pos + remove};
  buf.erase(pos, remove);
  buf.insert(pos, insert);
  undo.record(kind, change, before, {pos + insert.size(), pos + insert.size()});
}

std::string all(const TTextBuffer& buf) { return buf.text(0, buf.size()); }

TEST(UndoHistory, TypedCharactersUndoAsOneStepUntilSealed) {
  TTextBuffer buf;
  TUndoHistory undo;
  for (size_t i = 0; i < 5; ++i)
    edit(buf, undo, TUndoKind::typing, i, 0, std::string(1, "abcde"[i]));
  ASSERT_EQ(all(buf), "abcde");
  // Without the seal, "f" at position 5 would continue the typing and join the step of "abcde".
  undo.seal();  // the cursor moved
  edit(buf, undo, TUndoKind::typing, 5, 0, "f");
  undo.undo(buf);
  EXPECT_EQ(all(buf), "abcde");
  // The five characters leave together, and the state returned is the one from before the first of
  // them, hence cursor 0.
  TEditState s = undo.undo(buf);
  EXPECT_EQ(all(buf), "");
  EXPECT_EQ(s.cursor, 0u);
  EXPECT_FALSE(undo.can_undo());
  undo.redo(buf);
  EXPECT_EQ(all(buf), "abcde");
  undo.redo(buf);
  EXPECT_EQ(all(buf), "abcdef");
  EXPECT_FALSE(undo.can_redo());
}

// The backspaces take '4' and '3', leaving "01256789". The forward deletes then take '5' and '6',
// both at position 3. Each pair is one step, so two undos restore everything, with the cursor at
// 5, where the first backspace began.
TEST(UndoHistory, BackspacesAndDeletesMergeByDirection) {
  TTextBuffer buf;
  buf.insert(0, "0123456789");
  TUndoHistory undo;
  edit(buf, undo, TUndoKind::deleting_back, 4, 1, "");  // backspace after '4'
  edit(buf, undo, TUndoKind::deleting_back, 3, 1, "");
  edit(buf, undo, TUndoKind::deleting_forward, 3, 1, "");  // Del: another kind, new step
  edit(buf, undo, TUndoKind::deleting_forward, 3, 1, "");
  ASSERT_EQ(all(buf), "012789");
  undo.undo(buf);
  EXPECT_EQ(all(buf), "01256789");
  TEditState s = undo.undo(buf);
  EXPECT_EQ(all(buf), "0123456789");
  EXPECT_EQ(s.cursor, 5u);
}

TEST(UndoHistory, AGroupIsOneStepAndANewEditDropsRedo) {
  TTextBuffer buf;
  buf.insert(0, "a a a");
  TUndoHistory undo;
  undo.begin_group({0, 0});
  // The replacements run from right to left, because each one grows the text by a character and
  // would shift any position after it.
  for (size_t pos : {4u, 2u, 0u}) edit(buf, undo, TUndoKind::single, pos, 1, "bb");
  undo.end_group({0, 0});
  ASSERT_EQ(all(buf), "bb bb bb");
  undo.undo(buf);
  EXPECT_EQ(all(buf), "a a a");
  ASSERT_TRUE(undo.can_redo());
  edit(buf, undo, TUndoKind::single, 0, 0, "x");
  EXPECT_FALSE(undo.can_redo());
  undo.begin_group({0, 0});
  undo.end_group({0, 0});  // nothing changed inside: no step
  // This takes back the "x". Had the empty group left a step of its own, the text would still be
  // "xa a a".
  undo.undo(buf);
  EXPECT_EQ(all(buf), "a a a");
}

TEST(UndoHistory, AnyDepthGoesBackToTheStartAndForwardAgain) {
  TTextBuffer buf;
  TUndoHistory undo;
  // states[i] is the text after i edits, so one undo must lead from states[i] to states[i - 1].
  std::vector<std::string> states{""};
  for (int i = 0; i < 2000; ++i) {
    // The modulus is one more than the size, so that an insertion can also fall at the very end.
    size_t pos = static_cast<size_t>(i * 7) % (buf.size() + 1);
    if (i % 3 == 2 && buf.size() > 2) {
      edit(buf, undo, TUndoKind::single, pos % buf.size(), 2, "");
    } else {
      edit(buf, undo, TUndoKind::single, pos, 0, "x\n" + std::to_string(i));
    }
    states.push_back(all(buf));
  }
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_EQ(all(buf), states[i]);
    undo.undo(buf);
  }
  EXPECT_EQ(all(buf), "");
  while (undo.can_redo()) undo.redo(buf);
  EXPECT_EQ(all(buf), states.back());
}

TEST(UndoHistory, SwitchedOffRecordsNothing) {
  TTextBuffer buf;
  TUndoHistory undo;
  edit(buf, undo, TUndoKind::single, 0, 0, "a");
  // Switching off also discards what was already recorded: the step for "a" can no longer be
  // undone.
  undo.set_enabled(false);
  EXPECT_FALSE(undo.can_undo());
  edit(buf, undo, TUndoKind::single, 0, 0, "b");
  EXPECT_FALSE(undo.can_undo());
}

}  // namespace

namespace {

// The text goes from "abcdef" through "Xcdef", "XYdef" and "XYZef" to "XYZWef". The merged step
// has to gather the replaced "ab", "c" and "d" as well as the typed letters, or a single undo
// could not restore them.
TEST(UndoHistory, TypingOverASelectionOrInOverwriteModeUndoesAsOneWord) {
  TTextBuffer buf;
  buf.insert(0, "abcdef");
  TUndoHistory undo;
  edit(buf, undo, TUndoKind::typing, 0, 2, "X");  // "ab" selected, X typed over it
  edit(buf, undo, TUndoKind::typing, 1, 1, "Y");  // overwrite mode from here on
  edit(buf, undo, TUndoKind::typing, 2, 1, "Z");
  edit(buf, undo, TUndoKind::typing, 3, 0, "W");  // at the line end overwrite inserts
  ASSERT_EQ(all(buf), "XYZWef");
  undo.undo(buf);
  EXPECT_EQ(all(buf), "abcdef");
  EXPECT_FALSE(undo.can_undo());
  undo.redo(buf);
  EXPECT_EQ(all(buf), "XYZWef");
}

}  // namespace
