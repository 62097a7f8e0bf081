// Windows: a group with a frame (title, number, close and zoom icons), optional scroll bars,
// moving and resizing by mouse and keyboard, zoom, and its block of the palette.
#pragma once

#include <string>

#include "group.h"
#include "palette.h"

class TScrollBar;
class TWindow;

// Window flags.
enum : uint8_t {
  wfMove = 0x01,
  wfGrow = 0x02,
  wfClose = 0x04,
  wfZoom = 0x08,
};

constexpr int wnNoNumber = 0;
constexpr TPoint kMinWinSize{16, 6};

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);
  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(uint16_t aState, bool enable) override;

 private:
  TWindow* window() const;
};

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string aTitle, int aNumber);
  uint8_t paletteBase() const override { return palette; }
  virtual TFrame* initFrame(const TRect& r) { return new TFrame(r); }
  virtual std::string getTitle(int maxSize);
  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(uint16_t aState, bool enable) override;
  void sizeLimits(TPoint& min, TPoint& max) override;
  virtual void close();
  virtual void zoom();
  bool zoomed() const;
  TScrollBar* standardScrollBar(uint16_t aOptions);
  // Moves or resizes with the mouse (when `event` is a mouse press) or the keyboard (cursor keys
  // move, Shift+cursor keys resize, Enter keeps, Escape puts the window back).
  void dragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

  uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect zoomRect;
  int number;
  std::string title;
  TPaletteKind palette = wpBlueWindow;
  TFrame* frame = nullptr;
};
