// The help window and its viewer: a topic of a help file wrapped to the viewer's width, with
// its cross-references highlighted and one selected; Tab and Shift+Tab, Enter and a double
// click follow references, Alt+F1 goes back through the topics seen, a letter jumps to a
// reference, and the scroll bars (and the keys they take) scroll.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "help_file.h"
#include "view.h"
#include "window.h"

class TScrollBar;

// Roles of the help window's palette block (after the frame and scroll bar roles).
enum : uint8_t {
  chHelpText = 6,
  chHelpCrossRef = 7,
  chHelpSelectedRef = 8,
};

class THelpViewer : public TView {
 public:
  THelpViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
              const THelpFile& file, uint16_t context);

  void draw() override;
  void handleEvent(TEvent& event) override;
  void changeBounds(const TRect& bounds) override;

  // Discards the topic shown and shows this one (or the text for a missing topic) from the
  // top, with the first reference selected.
  void switchToTopic(uint16_t context);
  const THelpTopic& topic() const { return topic_; }
  size_t selected() const { return selected_; }  // 0-based; meaningless without references
  TPoint delta() const { return delta_; }

  // Position 0 is the topic shown, 1..7 those shown before it, newest first; 0 where unused.
  std::array<uint16_t, 8> topicHistory{};

  static constexpr int kWidthLimit = 78;  // how far the text scrolls sideways

 private:
  void selectRef(size_t index);
  void makeSelectVisible();
  void letterSearch(char32_t ch);
  void followSelected();
  void goBack();
  void updateScrollBars();
  void scrollTo(int x, int y);
  long refAt(TPoint local) const;

  const THelpFile& file_;
  THelpTopic topic_;
  size_t selected_ = 0;
  TPoint delta_{0, 0};
  TScrollBar* hScrollBar_;
  TScrollBar* vScrollBar_;
  bool updating_ = false;
};

// The help window: 80 columns by 23 lines, centred, without a shadow or number, titled
// "Помощь", the viewer inset by 2 columns and 1 line.
class THelpWindow : public TWindow {
 public:
  THelpWindow(const THelpFile& file, uint16_t context);
  void close() override;  // run modally, it ends instead of deleting itself
  void handleEvent(TEvent& event) override;
  THelpViewer* viewer;

  static std::string title;
};

// Opens the help file at `path`, shows the topic of `context` in a help window run modally, and
// gives back true; when the file cannot be opened or is damaged, shows the message "Нельзя
// открыть файл контекстной помощи %s" with `shownName` and gives back false.
bool showHelp(const std::string& path, const std::string& shownName, uint16_t context);
