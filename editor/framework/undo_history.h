// Undo and redo of any depth for a TTextBuffer: each step is a list of changes (bytes removed
// and inserted at a position) with the cursor and selection before and after it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TTextBuffer;

// Where the cursor and the selection's other end were; a step restores them.
struct TEditState {
  size_t cursor = 0;
  size_t anchor = 0;
};

// One change to the text: `removed` was taken out at `pos` and `inserted` put there.
struct TTextChange {
  size_t pos = 0;
  std::string removed;
  std::string inserted;
};

// Kinds of step: consecutive typed characters (and consecutive deleted ones) merge into one
// step, so that undo takes back a typed word rather than a letter; typing that replaced a
// selection or overwrote characters merges the same way. Every other kind is a step of its own.
enum class TUndoKind { single, typing, deleting_back, deleting_forward };

// Invariants: done_ holds the steps that undo takes back, newest last; undone_ those that redo
// puts back, newest last. Any new step empties undone_.
class TUndoHistory {
 public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);  // switching off forgets every step

  // Records a change already made to the text. A change of the same kind as the open step,
  // adjoining it, joins that step; otherwise a new step starts with `before` as its state.
  void record(TUndoKind kind, TTextChange change, const TEditState& before,
              const TEditState& after);
  // Groups the following records into one step until end_group (replace all, a paste).
  void begin_group(const TEditState& before);
  void end_group(const TEditState& after);
  // Ends merging, so the next typed character starts a new step (the cursor was moved).
  void seal() { sealed_ = true; }

  bool can_undo() const { return !done_.empty(); }
  bool can_redo() const { return !undone_.empty(); }
  // Take back or redo the newest step on the text; returns the state to restore.
  TEditState undo(TTextBuffer& text);
  TEditState redo(TTextBuffer& text);
  void clear();

  size_t memory_used() const;

 private:
  struct Step {
    TUndoKind kind = TUndoKind::single;
    std::vector<TTextChange> changes;
    TEditState before, after;
  };
  bool joins_open_step(TUndoKind kind, const TTextChange& change) const;

  bool enabled_ = true;
  bool sealed_ = true;
  int group_depth_ = 0;
  std::vector<Step> done_;
  std::vector<Step> undone_;
};
