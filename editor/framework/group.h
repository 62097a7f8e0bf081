// A view made of subviews: ownership, Z-order, the current (selected) subview, drawing back to
// front with shadows, and the three-phase routing of focused events.
//
// Subviews are kept from back to front; insertion puts a view in front, and the Tab order is
// the insertion order. A group owns its subviews and deletes them with itself.
#pragma once

#include <functional>
#include <vector>

#include "view.h"

enum TPhase { phFocused, phPreProcess, phPostProcess };
enum TSelectMode { normalSelect, enterSelect, leaveSelect };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  void insert(TView* p);                       // in front of all others, takes ownership
  void insertBefore(TView* p, TView* target);  // just in front of target (nullptr: at the back)
  void remove(TView* p);                       // gives ownership back
  void destroyChild(TView* p) { destroy(p); }
  const std::vector<TView*>& subviews() const { return children_; }
  TView* first() const { return children_.empty() ? nullptr : children_.back(); }  // frontmost
  TView* firstThat(const std::function<bool(TView*)>& test) const;                 // front to back
  void forEach(const std::function<void(TView*)>& action) const;                   // back to front
  int indexOf(const TView* p) const;

  void draw() override;
  void drawSubView(TView* p);
  void handleEvent(TEvent& event) override;
  void changeBounds(const TRect& bounds) override;
  void setState(uint16_t aState, bool enable) override;
  bool valid(uint16_t command) override;
  uint16_t execute() override;
  uint16_t execView(TView* p);
  void endModal(uint16_t command) override;
  uint16_t getHelpCtx() override;
  virtual void eventError(TEvent& event);

  void setCurrent(TView* p, TSelectMode mode);
  void selectNext(bool forwards);
  bool focusNext(bool forwards);
  void resetCurrent();  // makes the first selectable view current

  TView* current = nullptr;
  TPhase phase = phFocused;
  uint16_t endState = 0;

 private:
  friend class TView;
  TView* findNext(bool forwards) const;
  std::vector<TView*> children_;
};
