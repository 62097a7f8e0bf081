// Recording, merging, undoing and redoing edit steps.
#include "undo_history.h"

#include "text_buffer.h"

// Keeps edits as steps that can be taken back and put forward again on a TTextBuffer. Each
// recorded edit joins the newest step, goes into the open group or starts a step of its own; undo
// and redo move whole steps between the two lists while replaying them on the text. A change's
// position refers to the text as it stood when that change was made, so edits have to be recorded
// in the order they happened.
void TUndoHistory::set_enabled(bool on) {
  enabled_ = on;
  if (!on) clear();
}

void TUndoHistory::clear() {
  done_.clear();
  undone_.clear();
  sealed_ = true;
  group_depth_ = 0;
}

bool TUndoHistory::joins_open_step(TUndoKind kind, const TTextChange& change) const {
  if (sealed_ || done_.empty() || kind == TUndoKind::single) return false;
  const Step& open = done_.back();
  if (open.kind != kind || open.changes.empty()) return false;
  const TTextChange& last = open.changes.back();
  switch (kind) {
    case TUndoKind::typing:
      // Right after what the step typed: the two changes are one (what each removed lay
      // side by side in the text before, and so does what each inserted).
      return change.pos == last.pos + last.inserted.size();
    case TUndoKind::deleting_back:
      return change.inserted.empty() && change.pos + change.removed.size() == last.pos;
    case TUndoKind::deleting_forward:
      return change.inserted.empty() && change.pos == last.pos;
    case TUndoKind::single:
      break;
  }
  return false;
}

void TUndoHistory::record(TUndoKind kind, TTextChange change, const TEditState& before,
                          const TEditState& after) {
  if (!enabled_) return;
  undone_.clear();
  if (group_depth_ > 0) {
    // begin_group has already put the group's step at the end of done_, so changes are appended
    // there unmerged and end_group fills in `after`.
    done_.back().changes.push_back(std::move(change));
    return;
  }
  if (joins_open_step(kind, change)) {
    Step& open = done_.back();
    TTextChange& last = open.changes.back();
    if (kind == TUndoKind::typing) {
      last.removed += change.removed;
      last.inserted += change.inserted;
    } else if (kind == TUndoKind::deleting_back) {
      // Backspace runs leftwards: after "c" was removed at 2, "b" removed at 1 goes in front,
      // giving "bc" at 1.
      last.removed.insert(0, change.removed);
      last.pos = change.pos;
    } else {
      last.removed += change.removed;
    }
    open.after = after;
    return;
  }
  Step step;
  step.kind = kind;
  step.changes.push_back(std::move(change));
  step.before = before;
  step.after = after;
  done_.push_back(std::move(step));
  sealed_ = kind == TUndoKind::single;
}

void TUndoHistory::begin_group(const TEditState& before) {
  if (!enabled_) return;
  // Nested groups only raise the depth; the outermost one owns the step.
  if (group_depth_++ > 0) return;
  undone_.clear();
  Step step;
  step.before = before;
  done_.push_back(std::move(step));
}

void TUndoHistory::end_group(const TEditState& after) {
  if (!enabled_ || group_depth_ == 0) return;
  if (--group_depth_ > 0) return;
  if (done_.back().changes.empty()) {
    done_.pop_back();  // nothing changed: no step to undo
  } else {
    done_.back().after = after;
  }
  sealed_ = true;
}

TEditState TUndoHistory::undo(TTextBuffer& text) {
  // Needs a step to take, so callers check can_undo() first.
  Step step = std::move(done_.back());
  done_.pop_back();
  // Later positions depend on earlier changes having been made, so undo runs newest first and redo
  // oldest first.
  for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
    text.erase(it->pos, it->inserted.size());
    text.insert(it->pos, it->removed);
  }
  TEditState state = step.before;
  undone_.push_back(std::move(step));
  sealed_ = true;
  return state;
}

TEditState TUndoHistory::redo(TTextBuffer& text) {
  Step step = std::move(undone_.back());
  undone_.pop_back();
  for (const TTextChange& change : step.changes) {
    text.erase(change.pos, change.removed.size());
    text.insert(change.pos, change.inserted);
  }
  TEditState state = step.after;
  done_.push_back(std::move(step));
  sealed_ = true;
  return state;
}

size_t TUndoHistory::memory_used() const {
  size_t total = 0;
  for (const auto* list : {&done_, &undone_}) {
    for (const Step& step : *list) {
      for (const TTextChange& change : step.changes) {
        // Counts reserved string capacity, not just the bytes in use.
        total += change.removed.capacity() + change.inserted.capacity() + sizeof(change);
      }
    }
  }
  return total;
}
