// The key decoder: escape sequences of the common terminals, UTF-8 text, pastes and mouse reports.
#include "key_decoder.h"

#include <array>
#include <vector>

#include "csi_parameters.h"
#include "keys.h"
#include "utf8.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr std::string_view kPasteEnd = "\x1B[201~";
constexpr std::size_t kMaxSequence = 64;      // longer "sequences" are noise, dropped
constexpr std::size_t kMaxPaste = 16u << 20;  // bytes of one paste kept; the rest is dropped
constexpr int kPasteIdleMs = 500;             // a paste whose end never comes ends after this

// xterm's modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) as shift-state bits.
uint8_t shift_of_modifier(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  uint8_t shift = 0;
  if (bits & 1) shift |= kbShift;
  if (bits & (2 | 8)) shift |= kbAltShift;
  if (bits & 4) shift |= kbCtrlShift;
  return shift;
}

// The keys of "ESC [ n ~" by n, for xterm, rxvt, screen/tmux and the Linux console.
uint16_t tilde_key(int n, uint8_t& shift, TTerminalFamily family) {
  switch (n) {
    case 1:
    case 7:
      return kbHome;
    case 2:
      return kbIns;
    case 3:
      return kbDel;
    case 4:
    case 8:
      return kbEnd;
    case 5:
      return kbPgUp;
    case 6:
      return kbPgDn;
    case 11:
      return kbF1;
    case 12:
      return kbF2;
    case 13:
      return kbF3;
    case 14:
      return kbF4;
    case 15:
      return kbF5;
    case 17:
      return kbF6;
    case 18:
      return kbF7;
    case 19:
      return kbF8;
    case 20:
      return kbF9;
    case 21:
      return kbF10;
    case 23:
      return kbF11;
    case 24:
      return kbF12;
    default:
      break;
  }
  // The keys after F12 are Shift with a function key: Shift+F1..F8 on the Linux console,
  // Shift+F3..F10 on rxvt (whose Shift+F1 and F2 are F11 and F12).
  using Table = std::array<std::pair<int, uint16_t>, 8>;
  static constexpr Table kRxvt{{
      {25, kbF3},
      {26, kbF4},
      {28, kbF5},
      {29, kbF6},
      {31, kbF7},
      {32, kbF8},
      {33, kbF9},
      {34, kbF10},
  }};
  static constexpr Table kLinux{{
      {25, kbF1},
      {26, kbF2},
      {28, kbF3},
      {29, kbF4},
      {31, kbF5},
      {32, kbF6},
      {33, kbF7},
      {34, kbF8},
  }};
  const Table& kShiftedF = family == TTerminalFamily::linux_console ? kLinux : kRxvt;
  for (const auto& [code, key] : kShiftedF) {
    if (code == n) {
      shift |= kbShift;
      return key;
    }
  }
  return kbNoKey;
}

// Cursor and function keys by the final byte of "ESC [ ... x" or "ESC O x".
uint16_t letter_key(char final) {
  switch (final) {
    case 'A':
      return kbUp;
    case 'B':
      return kbDown;
    case 'C':
      return kbRight;
    case 'D':
      return kbLeft;
    case 'E':
    case 'G':  // the Linux console's keypad 5
      return kbCenter;
    case 'H':
      return kbHome;
    case 'F':
      return kbEnd;
    case 'P':
      return kbF1;
    case 'Q':
      return kbF2;
    case 'R':
      return kbF3;
    case 'S':
      return kbF4;
    default:
      return kbNoKey;
  }
}

// The key typed as plain character `ch`, before any modifier: control characters are the
// editing keys or Ctrl+letter.
void plain_key(char32_t ch, uint16_t& code, char32_t& chr, uint8_t& shift) {
  chr = 0;
  switch (ch) {
    case 0x0D:
      code = kbEnter, chr = ch;
      return;
    case 0x0A:
      code = kbCtrlEnter, chr = ch, shift |= kbCtrlShift;
      return;
    case 0x09:
      code = kbTab, chr = ch;
      return;
    case 0x7F:
    case 0x08:
      code = kbBack, chr = 0x08;
      return;
    case 0x1B:
      code = kbEsc, chr = ch;
      return;
    case 0x00:
      code = 0x0300, shift |= kbCtrlShift;  // Ctrl+Space, Ctrl+@
      return;
    case 0x1C:
      code = 0x2B1C, chr = ch, shift |= kbCtrlShift;
      return;
    case 0x1D:
      code = 0x1B1D, chr = ch, shift |= kbCtrlShift;
      return;
    case 0x1E:
      code = 0x071E, chr = ch, shift |= kbCtrlShift;
      return;
    case 0x1F:
      code = 0x0C1F, chr = ch, shift |= kbCtrlShift;
      return;
    default:
      break;
  }
  if (ch < 0x20) {
    code = ctrl_code_of(static_cast<char>('A' + ch - 1)), chr = ch, shift |= kbCtrlShift;
  } else if (ch < 0x7F) {
    code = static_cast<uint16_t>((scan_code_of(static_cast<char>(ch)) << 8) | ch), chr = ch;
  } else {
    code = kbUnicode, chr = ch;
  }
}

// The end of a paste may be cut by a read: how many bytes at the end of `text` begin it.
std::size_t partial_end_marker(std::string_view text) {
  for (std::size_t n = std::min(text.size(), kPasteEnd.size() - 1); n > 0; --n) {
    if (text.substr(text.size() - n) == kPasteEnd.substr(0, n)) return n;
  }
  return 0;
}

}  // namespace

TTerminalFamily terminal_family(std::string_view term) {
  if (term.starts_with("linux")) return TTerminalFamily::linux_console;
  if (term.starts_with("rxvt") || term.starts_with("urxvt")) return TTerminalFamily::rxvt;
  return TTerminalFamily::xterm;
}

void TKeyDecoder::feed(std::string_view bytes, uint64_t now_ms) {
  now_ms_ = now_ms;
  held_.append(bytes);
  decode();
}

void TKeyDecoder::timeout() {
  if (in_paste_) {
    paste_.append(held_);
    held_.clear();
    finish_paste();
    decode();
    return;
  }
  if (held_.empty()) return;
  // Only an incomplete sequence is ever held. ESC alone is the Escape key; ESC with one more
  // character is Alt with it ("ESC [" and "ESC O" start sequences, but alone they are Alt+[ and
  // Alt+Shift+O); anything else is dropped.
  if (held_.find_first_not_of(kEsc) == std::string::npos) {
    for (std::size_t i = 0; i < held_.size(); ++i) push_key(kbEsc, 0x1B, 0);
  } else if (held_.size() == 2 && held_[0] == kEsc && held_[1] >= 0x20 && held_[1] < 0x7F) {
    std::size_t used = 0;
    decode_text(std::string_view(held_).substr(1), used, true);
  }
  held_.clear();
}

int TKeyDecoder::wait_ms() const {
  if (in_paste_) return kPasteIdleMs;
  return held_.empty() ? -1 : kAltPrefixMs;
}

bool TKeyDecoder::next(TEvent& event) {
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

void TKeyDecoder::reset() {
  held_.clear();
  in_paste_ = false;
  paste_.clear();
  events_.clear();
  buttons_ = 0;
  mouse_where_ = {};
  last_click_ms_ = 0;
  last_click_where_ = {-1, -1};
  last_click_button_ = 0;
}

void TKeyDecoder::decode() {
  std::string_view in(held_);
  while (!in.empty()) {
    if (in_paste_) {
      const std::size_t end = in.find(kPasteEnd);
      if (end == std::string_view::npos) {
        const std::size_t keep = partial_end_marker(in);
        if (paste_.size() < kMaxPaste) paste_.append(in.substr(0, in.size() - keep));
        in.remove_prefix(in.size() - keep);
        break;
      }
      if (paste_.size() < kMaxPaste) paste_.append(in.substr(0, end));
      in.remove_prefix(end + kPasteEnd.size());
      finish_paste();
      continue;
    }
    std::size_t used = 0;
    const Parse result = decode_one(in, used);
    if (result == Parse::need_more) break;
    in.remove_prefix(used > 0 ? used : 1);
  }
  held_.erase(0, held_.size() - in.size());
}

TKeyDecoder::Parse TKeyDecoder::decode_one(std::string_view in, std::size_t& used) {
  if (in[0] == kEsc) return decode_escape(in, used);
  return decode_text(in, used, false);
}

TKeyDecoder::Parse TKeyDecoder::decode_text(std::string_view in, std::size_t& used, bool alt) {
  const TUtf8Char c = utf8_decode(in);
  if (!c.complete) return Parse::need_more;
  used = c.length;
  if (!c.valid) return Parse::invalid;                     // a stray byte: dropped
  if (c.ch >= 0x80 && c.ch < 0xA0) return Parse::invalid;  // C1 controls are never typed
  uint16_t code;
  char32_t ch;
  uint8_t shift = alt ? kbAltShift : 0;
  plain_key(c.ch, code, ch, shift);
  if (alt) {
    const uint16_t alt_code = modified_key(code, c.ch < 0x20 ? U'@' + c.ch : c.ch, shift);
    code = alt_code;
    if (code != kbUnicode) ch = 0;  // Alt+key types nothing, unless the PC has no code for it
  }
  push_key(code, ch, shift);
  return Parse::done;
}

TKeyDecoder::Parse TKeyDecoder::decode_escape(std::string_view in, std::size_t& used) {
  if (in.size() < 2) return Parse::need_more;
  const char second = in[1];
  if (second == '[') return decode_csi(in.substr(2), used = 2, false);
  if (second == 'O') return decode_ss3(in.substr(2), used = 2, false);
  if (second == kEsc) {
    // rxvt sends Alt with a cursor or function key as ESC before the key's own sequence. Two
    // Escapes read together are two Escape keys.
    if (in.size() < 3) return Parse::need_more;
    if (in[2] == '[') return decode_csi(in.substr(3), used = 3, true);
    if (in[2] == 'O') return decode_ss3(in.substr(3), used = 3, true);
    push_key(kbEsc, 0x1B, 0);
    used = 1;
    return Parse::done;
  }
  const Parse result = decode_text(in.substr(1), used, true);
  if (result == Parse::done || result == Parse::invalid) ++used;
  return result;
}

// `in` follows "ESC [" (used holds the bytes before it). Parameters, intermediates, a final byte.
TKeyDecoder::Parse TKeyDecoder::decode_csi(std::string_view in, std::size_t& used, bool alt) {
  const std::size_t prefix = used;
  if (in.empty()) return Parse::need_more;
  if (in[0] == 'M') return decode_old_mouse(in.substr(1), used = prefix + 1);
  if (in[0] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (in.size() < 2) return Parse::need_more;
    used = prefix + 2;
    if (in[1] < 'A' || in[1] > 'E') return Parse::invalid;
    push_key(
        modified_key(static_cast<uint16_t>(kbF1 + ((in[1] - 'A') << 8)), 0, alt ? kbAltShift : 0),
        0, alt ? kbAltShift : 0);
    return Parse::done;
  }
  std::size_t i = 0;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  std::size_t params_end = i;
  // rxvt ends Shift+ sequences with '$', which has the form of an intermediate byte.
  if (i < in.size() && in[i] == '$') {
    used = prefix + i + 1;
  } else {
    while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
    if (i >= in.size()) {
      if (i > kMaxSequence) {
        used = prefix + i;
        return Parse::invalid;
      }
      return Parse::need_more;
    }
    if (in[i] < 0x40 || in[i] > 0x7E) {  // not a sequence after all: drop what came before
      used = prefix + i;
      return Parse::invalid;
    }
    used = prefix + i + 1;
  }
  const char final = in[i];
  const std::string_view params = in.substr(0, params_end);
  const bool intermediates = i != params_end && final != '$';
  if (intermediates) return Parse::invalid;

  if (!params.empty() && params[0] == '<') {  // SGR mouse report
    if (final != 'M' && final != 'm') return Parse::invalid;
    const std::vector<int> p = csi_parameters(params.substr(1));
    if (p.size() != 3 || p[1] < 1 || p[2] < 1) return Parse::invalid;
    push_mouse(p[0], p[1] - 1, p[2] - 1, final == 'm');
    return Parse::done;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return Parse::invalid;
  const std::vector<int> p = csi_parameters(params);
  uint8_t shift = alt ? kbAltShift : 0;
  uint16_t key = kbNoKey;
  char32_t ch = 0;
  switch (final) {
    case '~':
      if (p.empty()) return Parse::invalid;
      if (p[0] == 200) {
        in_paste_ = true;
        paste_.clear();
        return Parse::done;
      }
      if (p[0] == 201) return Parse::done;  // an end without a start
      if (p[0] == 27 && p.size() >= 3) {    // xterm's modifyOtherKeys: 27;modifier;character
        shift |= shift_of_modifier(p[1]);
        ch = static_cast<char32_t>(p[2]);
        break;
      }
      key = tilde_key(p[0], shift, family_);
      if (p.size() >= 2) shift |= shift_of_modifier(p[1]);
      break;
    case '^':  // rxvt: Ctrl
    case '$':  // rxvt: Shift
    case '@':  // rxvt: Ctrl+Shift
      if (p.empty()) return Parse::invalid;
      key = tilde_key(p[0], shift, family_);
      shift |= final == '^' ? kbCtrlShift : final == '$' ? kbShift : (kbCtrlShift | kbShift);
      break;
    case 'u':  // the "CSI u" form: character;modifier
      if (p.empty()) return Parse::invalid;
      ch = static_cast<char32_t>(p[0]);
      if (p.size() >= 2) shift |= shift_of_modifier(p[1]);
      break;
    case 'Z':
      key = kbShiftTab;
      shift |= kbShift;
      break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift+cursor keys
      key = letter_key(static_cast<char>(final - 'a' + 'A'));
      shift |= kbShift;
      break;
    default:
      key = letter_key(final);
      if (p.size() >= 2) shift |= shift_of_modifier(p[1]);
      break;
  }
  if (ch != 0) {  // a character with modifiers
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return Parse::invalid;
    uint16_t code;
    char32_t typed;
    uint8_t plain_shift = shift;
    plain_key(ch, code, typed, plain_shift);
    // A key that gets a code of its own by the modifier types nothing (Shift+Tab, Ctrl+Enter).
    const uint16_t modified = modified_key(code, ch, shift);
    const bool types = modified == code && !(shift & (kbAltShift | kbCtrlShift));
    push_key(modified, types ? typed : 0, plain_shift);
    return Parse::done;
  }
  if (key == kbNoKey) return Parse::invalid;  // unknown: dropped whole
  push_key(modified_key(key, 0, shift), 0, shift);
  return Parse::done;
}

// `in` follows "ESC O": the application-mode cursor keys, F1..F4 and the keypad.
TKeyDecoder::Parse TKeyDecoder::decode_ss3(std::string_view in, std::size_t& used, bool alt) {
  const std::size_t prefix = used;
  std::size_t i = 0;
  while (i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
  if (i >= in.size())
    return i > kMaxSequence ? (used = prefix + i, Parse::invalid) : Parse::need_more;
  used = prefix + i + 1;
  const char final = in[i];
  uint8_t shift = alt ? kbAltShift : 0;
  const std::vector<int> p = csi_parameters(in.substr(0, i));
  if (!p.empty()) shift |= shift_of_modifier(p.back());
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl+cursor keys
    shift |= kbCtrlShift;
    push_key(modified_key(letter_key(static_cast<char>(final - 'a' + 'A')), 0, shift), 0, shift);
    return Parse::done;
  }
  if (final == 'M') {  // keypad Enter
    push_key(modified_key(kbEnter, 0x0D, shift), shift & kbAltShift ? 0 : 0x0D, shift);
    return Parse::done;
  }
  if (final >= 'j' && final <= 'y') {  // keypad characters in application keypad mode
    static constexpr std::string_view kKeypad = "*+,-./0123456789";
    const char c = kKeypad[static_cast<std::size_t>(final - 'j')];
    push_key(static_cast<uint16_t>((scan_code_of(c) << 8) | static_cast<unsigned char>(c)),
             static_cast<char32_t>(c), shift);
    return Parse::done;
  }
  const uint16_t key = letter_key(final);
  if (key == kbNoKey) return Parse::invalid;
  push_key(modified_key(key, 0, shift), 0, shift);
  return Parse::done;
}

// `in` follows "ESC [ M": three bytes, each 32 + a value.
TKeyDecoder::Parse TKeyDecoder::decode_old_mouse(std::string_view in, std::size_t& used) {
  if (in.size() < 3) return Parse::need_more;
  used += 3;
  const int code = static_cast<unsigned char>(in[0]) - 32;
  const int x = static_cast<unsigned char>(in[1]) - 33;
  const int y = static_cast<unsigned char>(in[2]) - 33;
  if (code < 0 || x < 0 || y < 0) return Parse::invalid;
  const bool release = (code & 3) == 3 && !(code & 64);
  push_mouse(code, x, y, release);
  return Parse::done;
}

void TKeyDecoder::push_key(uint16_t code, char32_t ch, uint8_t shift) {
  TEvent event;
  event.what = evKeyDown;
  event.keyDown.keyCode = code;
  event.keyDown.charCode = ch;
  event.keyDown.shiftState = shift;
  events_.push_back(std::move(event));
}

void TKeyDecoder::push_mouse(int button_code, int x, int y, bool release) {
  TEvent event;
  TMouseEvent& mouse = event.mouse;
  mouse.where = {x, y};
  mouse_where_ = mouse.where;
  if (button_code & 4) mouse.shiftState |= kbShift;
  if (button_code & 8) mouse.shiftState |= kbAltShift;
  if (button_code & 16) mouse.shiftState |= kbCtrlShift;
  const int low = button_code & 3;
  static constexpr std::array<uint8_t, 4> kButton{mbLeftButton, mbMiddleButton, mbRightButton, 0};
  if (button_code & 64) {  // wheel: 64 up, 65 down; sideways scrolling is ignored
    if (low > 1 || (button_code & 128)) return;
    event.what = evMouseWheel;
    mouse.wheel = low == 0 ? -1 : 1;
    mouse.buttons = buttons_;
  } else if (button_code & 32) {
    event.what = evMouseMove;
    mouse.buttons = buttons_;
  } else if (release) {
    // The older form does not tell which button was let go: all are.
    buttons_ = low == 3 ? 0 : static_cast<uint8_t>(buttons_ & ~kButton[low]);
    event.what = evMouseUp;
    mouse.buttons = buttons_;
  } else {
    if (low == 3) return;
    const uint8_t button = kButton[low];
    buttons_ |= button;
    event.what = evMouseDown;
    mouse.buttons = buttons_;
    mouse.doubleClick = button == last_click_button_ && mouse.where == last_click_where_ &&
                        now_ms_ - last_click_ms_ <= static_cast<uint64_t>(kDoubleClickMs);
    // A double click ends the pair: a third click starts a new one.
    last_click_button_ = mouse.doubleClick ? 0 : button;
    last_click_where_ = mouse.where;
    last_click_ms_ = now_ms_;
  }
  events_.push_back(std::move(event));
}

void TKeyDecoder::finish_paste() {
  in_paste_ = false;
  // Line ends become "\n", invalid bytes U+FFFD, and control characters other than tab and line
  // end are dropped, so that a paste never carries a sequence or a command.
  std::string text;
  text.reserve(paste_.size());
  std::string_view in(paste_);
  while (!in.empty()) {
    const TUtf8Char c = utf8_decode(in);
    in.remove_prefix(c.length);
    if (c.ch == U'\r') {
      text += '\n';
      if (!in.empty() && in[0] == '\n') in.remove_prefix(1);
    } else if (c.ch == U'\n' || c.ch == U'\t' || (c.ch >= 0x20 && c.ch != 0x7F)) {
      utf8_append(text, c.ch);
    }
  }
  paste_.clear();
  TEvent event;
  event.what = evPaste;
  event.paste = std::move(text);
  events_.push_back(std::move(event));
}
