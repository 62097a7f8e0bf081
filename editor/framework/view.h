// The base of every visible object: a rectangle in its owner, state and option flags, event
// handling, drawing into the screen grid, and the enabled-command set shared by all views.
//
// Invariants: a view's origin is relative to its owner; while a group draws, each child's draw
// target is the owner's clip intersected with the child's bounds, so a view can never write
// outside itself; only one view of a group is current, and the focused chain runs from the
// application through the current views of the modal group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cell_grid.h"
#include "command_set.h"
#include "commands.h"
#include "event.h"
#include "geometry.h"

class TGroup;

// State flags.
enum : uint16_t {
  sfVisible = 0x001,
  sfCursorVis = 0x002,
  sfCursorIns = 0x004,
  sfShadow = 0x008,
  sfActive = 0x010,
  sfSelected = 0x020,
  sfFocused = 0x040,
  sfDragging = 0x080,
  sfDisabled = 0x100,
  sfModal = 0x200,
};

// Option flags.
enum : uint16_t {
  ofSelectable = 0x001,
  ofTopSelect = 0x002,
  ofFirstClick = 0x004,
  ofFramed = 0x008,
  ofPreProcess = 0x010,
  ofPostProcess = 0x020,
  ofCenterX = 0x100,
  ofCenterY = 0x200,
  ofCentered = 0x300,
  ofTileable = 0x800,
};

// How a view follows a change of its owner's size.
enum : uint8_t {
  gfGrowLoX = 0x01,
  gfGrowLoY = 0x02,
  gfGrowHiX = 0x04,
  gfGrowHiY = 0x08,
  gfGrowAll = 0x0F,
  gfGrowRel = 0x10,
};

// How a view may be dragged.
enum : uint8_t {
  dmDragMove = 0x01,
  dmDragGrow = 0x02,
  dmLimitLoX = 0x10,
  dmLimitLoY = 0x20,
  dmLimitHiX = 0x40,
  dmLimitHiY = 0x80,
  dmLimitAll = 0xF0,
};

// One row of cells built before it is written, for views that draw line by line.
class TDrawBuffer {
 public:
  explicit TDrawBuffer(int width = 0) : cells_(static_cast<size_t>(width > 0 ? width : 0)) {}
  int width() const { return static_cast<int>(cells_.size()); }
  const TCell* data() const { return cells_.data(); }
  TCell& operator[](int i) { return cells_[static_cast<size_t>(i)]; }
  // Each returns the number of columns written; all clip at the buffer's end.
  int moveChar(int indent, char32_t ch, uint8_t attr, int count);
  int moveStr(int indent, std::string_view utf8, uint8_t attr, int maxWidth = -1);
  // Text with "~" pairs: the letters between a pair in `hotAttr`, the rest in `attr`.
  int moveCStr(int indent, std::string_view utf8, uint8_t attr, uint8_t hotAttr);
  void putAttribute(int indent, uint8_t attr);
  void putChar(int indent, char32_t ch);

 private:
  std::vector<TCell> cells_;
};

class TView {
 public:
  explicit TView(const TRect& bounds);
  virtual ~TView();
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  // Geometry.
  TRect getBounds() const { return {origin, origin + size}; }
  TRect getExtent() const { return {0, 0, size.x, size.y}; }
  void setBounds(const TRect& bounds);
  virtual void changeBounds(const TRect& bounds);
  virtual void sizeLimits(TPoint& min, TPoint& max);
  void locate(TRect bounds);  // changes bounds within the size limits
  virtual void calcBounds(TRect& bounds, TPoint delta);
  void growTo(int x, int y);
  void moveTo(int x, int y);
  TPoint makeGlobal(TPoint p) const;
  TPoint makeLocal(TPoint p) const;
  bool mouseInView(TPoint screen) const;
  bool containsMouse(const TEvent& e) const;

  // Drawing.
  virtual void draw();
  void drawView();  // asks for a redraw: the whole screen is repainted before the next wait
  uint8_t getColor(uint8_t role) const;
  // The palette block this view maps its children's roles to (0: passes them to its owner).
  virtual uint8_t paletteBase() const { return 0; }
  void writeChar(int x, int y, char32_t ch, uint8_t attr, int count);
  int writeStr(int x, int y, std::string_view utf8, uint8_t attr);
  void writeLine(int x, int y, int w, int h, const TDrawBuffer& b);
  void writeBuf(int x, int y, int w, int h, const TDrawBuffer& b) { writeLine(x, y, w, h, b); }

  // Events.
  virtual void handleEvent(TEvent& event);
  virtual void getEvent(TEvent& event);
  virtual void putEvent(const TEvent& event);
  void clearEvent(TEvent& event);
  bool mouseEvent(TEvent& event, uint16_t mask);  // false once the buttons are released

  // State.
  virtual void setState(uint16_t aState, bool enable);
  bool getState(uint16_t aState) const { return (state & aState) == aState; }
  virtual bool valid(uint16_t command);
  virtual uint16_t execute();
  virtual void endModal(uint16_t command);
  virtual uint16_t getHelpCtx();
  void select();
  bool focus();
  void show();
  void hide();
  void showCursor();
  void hideCursor();
  void blockCursor();
  void normalCursor();
  void setCursor(int x, int y);
  void makeFirst();  // brings the view to the front of its owner
  void putInFrontOf(TView* target);
  TView* nextView() const;
  TView* prevView() const;
  TView* topView();  // the innermost view being executed modally

  // Commands shared by every view.
  static bool commandEnabled(uint16_t command);
  static void enableCommand(uint16_t command);
  static void disableCommand(uint16_t command);
  static void enableCommands(std::initializer_list<uint16_t> commands);
  static void disableCommands(std::initializer_list<uint16_t> commands);
  static const TCommandSet& getCommands();
  static void setCommands(const TCommandSet& commands);
  // True once the set has changed since the last call; the application then broadcasts
  // cmCommandSetChanged.
  static bool takeCommandSetChanged();

  // Deletes a view (removing it from its owner) once the current event has been handled, so a
  // view may close itself from inside its own handleEvent.
  static void destroy(TView* view);
  static void flushDestroyed();

  TGroup* owner = nullptr;
  TPoint origin;
  TPoint size;
  TPoint cursor;
  uint16_t state = sfVisible;
  uint16_t options = 0;
  uint16_t eventMask = evMouseDown | evKeyDown | evCommand;
  uint8_t growMode = 0;
  uint8_t dragMode = dmLimitLoY;
  uint16_t helpCtx = hcNoContext;

  // Where the view draws: its top-left and its clip rectangle in screen cells, set by the
  // group that draws it.
  TPoint drawOrigin;
  TRect drawClip;
  static TCellGrid* drawTarget;

 protected:
  void putCell(int x, int y, TCell cell);  // screen coordinates, inside drawClip

 private:
  static TCommandSet curCommandSet;
  static bool commandSetChanged;
};

// Sends an event straight to a view and returns the infoPtr it leaves (the answering view for
// a broadcast that someone clears, otherwise nullptr).
void* message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);
