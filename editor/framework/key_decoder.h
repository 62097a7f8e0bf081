// Terminal input bytes to events: keys, mouse reports and bracketed pastes.
//
// Pure: it is fed the bytes read and the passing of time, never reads or waits itself. It
// understands the sequences of xterm and terminals like it, tmux and screen, rxvt and the Linux
// console, in both cursor-key modes, with xterm's modifier parameters; UTF-8 text; bracketed
// paste; and mouse reports in the SGR and the older byte form. A sequence it does not know is
// dropped whole, never typed as text.
//
// Escape: the Escape key sends a lone ESC byte, which is also how Alt+key arrives (ESC then the
// key). An ESC that ends the input read is held; if more bytes come within
// kAltPrefixMs it is taken with them, otherwise timeout() turns it into the Escape key.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "event.h"

// Where terminals send different keys for the same sequence (the keys after F12: Shift+F1..F8 on
// the Linux console, Shift+F3..F10 on rxvt), the terminal's family decides.
enum class TTerminalFamily { xterm, rxvt, linux_console };

// The family of a terminal type name (the TERM variable): "linux..." is the Linux console,
// "rxvt..." and "urxvt..." rxvt, anything else is taken as xterm-like (xterm, tmux, screen...).
TTerminalFamily terminal_family(std::string_view term);

class TKeyDecoder {
 public:
  explicit TKeyDecoder(TTerminalFamily family = TTerminalFamily::xterm) : family_(family) {}
  void set_family(TTerminalFamily family) { family_ = family; }

  // How long an incomplete ESC sequence may wait for the rest of its bytes.
  static constexpr int kAltPrefixMs = 30;
  // Two presses of a button at the same cell within this time make a double click.
  static constexpr int kDoubleClickMs = 400;

  // Decodes what `bytes` completes. `now_ms` is any monotonic clock reading, used only to tell
  // double clicks.
  void feed(std::string_view bytes, uint64_t now_ms = 0);

  // Call when wait_ms() passed without more input: a held lone ESC becomes the Escape key, a
  // held ESC + key Alt+key, and any other incomplete sequence is dropped.
  void timeout();

  // True while bytes are held that a later feed may complete.
  bool pending() const { return !held_.empty(); }

  // Milliseconds to wait for more input before calling timeout(); -1 when nothing is held. A
  // bracketed paste in progress waits for its end without a limit on time.
  int wait_ms() const;

  // Takes the next decoded event; false when there is none.
  bool next(TEvent& event);
  bool has_event() const { return !events_.empty(); }

  // The mouse buttons held and where the mouse was last reported (for repeating a held button).
  uint8_t buttons() const { return buttons_; }
  TPoint mouse_where() const { return mouse_where_; }

  // Forgets held bytes, queued events and the double-click memory (after the terminal was
  // given to another program).
  void reset();

 private:
  enum class Parse { done, need_more, invalid };

  void decode();
  Parse decode_one(std::string_view in, std::size_t& used);
  Parse decode_escape(std::string_view in, std::size_t& used);
  Parse decode_csi(std::string_view in, std::size_t& used, bool alt);
  Parse decode_ss3(std::string_view in, std::size_t& used, bool alt);
  Parse decode_old_mouse(std::string_view in, std::size_t& used);
  Parse decode_text(std::string_view in, std::size_t& used, bool alt);
  void push_key(uint16_t code, char32_t ch, uint8_t shift);
  void push_mouse(int button_code, int x, int y, bool release);
  void finish_paste();

  TTerminalFamily family_;
  std::string held_;  // bytes not yet decoded
  bool in_paste_ = false;
  std::string paste_;  // the paste collected so far
  std::deque<TEvent> events_;
  uint64_t now_ms_ = 0;
  uint8_t buttons_ = 0;  // buttons held, as the reports told
  TPoint mouse_where_;
  uint64_t last_click_ms_ = 0;
  TPoint last_click_where_{-1, -1};
  uint8_t last_click_button_ = 0;
};
