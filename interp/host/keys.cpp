// The key decoder: escape sequences of the common terminals to PC key codes.
#include "host/keys.h"

#include <cstring>

namespace {

constexpr unsigned char ESC = 27;

// Modifier bits, as the terminals' modifier parameter counts them (parameter - 1).
constexpr int SHIFT = 1;
constexpr int ALT = 2;
constexpr int CTRL = 4;
constexpr int META = 8;  // taken as Alt

// The keys a sequence names, before the modifiers are applied.
enum Named : int {
  NONE = 0,
  F1 = 1,  // F1..F12 are 1..12
  F12 = 12,
  HOME,
  UP,
  PAGE_UP,
  LEFT,
  CENTER,  // the middle key of the keypad
  RIGHT,
  END,
  DOWN,
  PAGE_DOWN,
  INSERT,
  DELETE,
};

// Scan codes of the cursor block, from HOME to DELETE: plain (Shift gives the same), with Ctrl
// and with Alt; 0 where the PC has no code.
constexpr int CURSOR_PLAIN[] = {71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83};
constexpr int CURSOR_CTRL[] = {119, 141, 132, 115, 143, 116, 117, 145, 118, 146, 147};
constexpr int CURSOR_ALT[] = {151, 152, 153, 155, 0, 157, 159, 160, 161, 162, 163};

// The scan code of a named key with modifiers, 0 when the PC has none. Alt wins over Ctrl and
// Ctrl over Shift, as on the PC keyboard.
int scan_code(int named, int modifiers) {
  bool alt = modifiers & (ALT | META);
  bool ctrl = modifiers & CTRL;
  bool shift = modifiers & SHIFT;
  if (named >= F1 && named <= F12) {
    int n = named;
    if (n <= 10) return alt ? 103 + n : ctrl ? 93 + n : shift ? 83 + n : 58 + n;
    int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;  // F11; F12 is one more
    return base + (n - 11);
  }
  if (named >= HOME && named <= DELETE) {
    int i = named - HOME;
    return alt ? CURSOR_ALT[i] : ctrl ? CURSOR_CTRL[i] : CURSOR_PLAIN[i];
  }
  return 0;
}

// Alt with a printable key: letters and digits and the punctuation of the main block, with
// Shift or without. 0 when the PC has no code.
int alt_scan_code(unsigned char c) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int row_start[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    if (const char* p = strchr(rows[r], c); p && c)
      return row_start[r] + static_cast<int>(p - rows[r]);
  }
  static const char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static const char unshifted[] = "1234567890-=[];'`\\,./";
  if (const char* p = strchr(shifted, c); p && c)
    c = static_cast<unsigned char>(unshifted[p - shifted]);
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  switch (c) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case 8:
    case 127:
      return 14;  // Alt+Backspace
    case 13:
      return 28;  // Alt+Enter
    case 9:
      return 165;  // Alt+Tab
    default:
      return 0;
  }
}

// The numbers of a parameter text "n;m;...", at most two wanted; missing ones are 0.
void read_params(const char* text, int length, int* first, int* second) {
  int values[2] = {0, 0};
  int index = 0;
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    if (c == ';') {
      if (++index >= 2) break;
    } else if (c >= '0' && c <= '9') {
      if (values[index] < 10000) values[index] = values[index] * 10 + (c - '0');
    }
  }
  *first = values[0];
  *second = values[1];
}

// The key of a sequence ending in '~' (or rxvt's '$', '^', '@') with the number n.
int tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return HOME;
    case 2:
      return INSERT;
    case 3:
      return DELETE;
    case 4:
    case 8:
      return END;
    case 5:
      return PAGE_UP;
    case 6:
      return PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return F1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return 6 + (n - 17);
    case 23:
      return 11;
    case 24:
      return F12;
    default:
      return NONE;
  }
}

// rxvt's Shift+F3..F10: the numbers after F12, with gaps as in the F1..F10 run.
int rxvt_shifted_function(int n) {
  switch (n) {
    case 25:
      return 3;
    case 26:
      return 4;
    case 28:
      return 5;
    case 29:
      return 6;
    case 31:
      return 7;
    case 32:
      return 8;
    case 33:
      return 9;
    case 34:
      return 10;
    default:
      return NONE;
  }
}

// The key of a final letter shared by CSI and SS3 sequences: cursor keys and F1-F4.
int letter_key(unsigned char c) {
  switch (c) {
    case 'A':
      return UP;
    case 'B':
      return DOWN;
    case 'C':
      return RIGHT;
    case 'D':
      return LEFT;
    case 'H':
      return HOME;
    case 'F':
      return END;
    case 'E':
    case 'G':
      return CENTER;
    case 'P':
      return F1;
    case 'Q':
      return 2;
    case 'R':
      return 3;
    case 'S':
      return 4;
    default:
      return NONE;
  }
}

bool all_digits(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

void KeyDecoder::add_key(int key, DecodedKeys& out) const {
  if (key) out.add(key);
}

void KeyDecoder::start_sequence(State state) {
  state_ = state;
  param_length_ = 0;
  overlong_ = false;
}

void KeyDecoder::feed_idle(unsigned char byte, DecodedKeys& out) {
  if (byte == ESC) {
    alt_ = false;
    start_sequence(State::ESCAPE);
  } else {
    out.add(byte);
  }
}

void KeyDecoder::finish_csi(unsigned char final_byte, DecodedKeys& out) {
  state_ = State::IDLE;
  int base_modifiers = alt_ ? ALT : 0;
  // Private forms (mouse reports, answers to queries) and intermediates name no key.
  if (overlong_ ||
      (param_length_ > 0 && !(params_[0] >= '0' && params_[0] <= '9') && params_[0] != ';'))
    return;
  for (int i = 0; i < param_length_; ++i)
    if (params_[i] < '0' || params_[i] > ';') return;
  int n, modifier;
  read_params(params_, param_length_, &n, &modifier);
  int modifiers = base_modifiers | (modifier > 1 ? modifier - 1 : 0);
  int named = NONE;
  switch (final_byte) {
    case '~':
    case '$':
    case '^':
    case '@':
      if (final_byte == '$') modifiers |= SHIFT;
      if (final_byte == '^') modifiers |= CTRL;
      if (final_byte == '@') modifiers |= CTRL | SHIFT;
      named = tilde_key(n);
      if (named == NONE && (named = rxvt_shifted_function(n)) != NONE) modifiers |= SHIFT;
      break;
    case 'Z':
      add_key(EXTENDED_KEY + (modifiers & (ALT | META) ? 165 : 15), out);  // Shift+Tab
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with a cursor key
      named = letter_key(static_cast<unsigned char>(final_byte - 'a' + 'A'));
      modifiers |= SHIFT;
      break;
    default:
      named = letter_key(final_byte);
      break;
  }
  if (int scan = scan_code(named, modifiers)) add_key(EXTENDED_KEY + scan, out);
}

void KeyDecoder::finish_ss3(unsigned char final_byte, DecodedKeys& out) {
  state_ = State::IDLE;
  if (overlong_ || !all_digits(params_, param_length_)) return;
  int modifier, unused;
  read_params(params_, param_length_, &modifier, &unused);
  int modifiers = (alt_ ? ALT : 0) | (modifier > 1 ? modifier - 1 : 0);
  // The keypad in application mode sends its characters as SS3 letters.
  static const char keypad_finals[] = "jklmnopqrstuvwxyX";
  static const char keypad_chars[] = "*+,-./0123456789=";
  if (const char* p = strchr(keypad_finals, final_byte); p && final_byte) {
    if (!alt_) out.add(static_cast<unsigned char>(keypad_chars[p - keypad_finals]));
    return;
  }
  if (final_byte == 'M') {  // the keypad's Enter
    add_key(alt_ ? EXTENDED_KEY + 28 : 13, out);
    return;
  }
  int named;
  if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt: Ctrl with a cursor key
    named = letter_key(static_cast<unsigned char>(final_byte - 'a' + 'A'));
    modifiers |= CTRL;
  } else {
    named = letter_key(final_byte);
  }
  if (int scan = scan_code(named, modifiers)) add_key(EXTENDED_KEY + scan, out);
}

DecodedKeys KeyDecoder::feed(unsigned char byte) {
  DecodedKeys out;
  // A control byte or Escape inside a sequence: the sequence so far is dropped and the byte
  // counts on its own, so that no key typed after a broken sequence is lost.
  bool inside = state_ == State::CSI || state_ == State::CSI_LINUX || state_ == State::SS3;
  if (inside && (byte < 0x20 || byte >= 0x7F)) {
    state_ = State::IDLE;
    feed_idle(byte, out);
    return out;
  }
  switch (state_) {
    case State::IDLE:
      feed_idle(byte, out);
      break;
    case State::ESCAPE:
      if (byte == ESC) {
        state_ = State::META_ESCAPE;
      } else if (byte == '[') {
        start_sequence(State::CSI);
      } else if (byte == 'O') {
        start_sequence(State::SS3);
      } else {
        state_ = State::IDLE;
        int alt = alt_scan_code(byte);
        if (byte >= 128) {
          out.add(byte);  // no Alt code: the key itself
        } else if (byte < 32 && !alt) {
          // A control key read together with an Escape typed before it (the two came in one
          // read, as when keys wait while a computation runs): both count.
          out.add(ESC);
          out.add(byte);
        } else if (byte == ' ') {
          out.add(' ');
        } else {
          add_key(alt ? EXTENDED_KEY + alt : 0, out);
        }
      }
      break;
    case State::META_ESCAPE:
      alt_ = true;
      if (byte == '[') {
        start_sequence(State::CSI);
      } else if (byte == 'O') {
        start_sequence(State::SS3);
      } else {
        out.add(EXTENDED_KEY + 1);  // Alt+Escape
        state_ = State::IDLE;
        feed_idle(byte, out);
      }
      break;
    case State::CSI:
      if (param_length_ == 0 && !overlong_ && byte == '[') {
        state_ = State::CSI_LINUX;
      } else if (byte == 'M' && param_length_ == 0 && !overlong_) {
        state_ = State::MOUSE;  // an old-style mouse report: three bytes follow
        mouse_bytes_ = 3;
      } else if (byte >= 0x40 ||
                 (byte == '$' && param_length_ > 0 && all_digits(params_, param_length_))) {
        finish_csi(byte, out);
      } else if (param_length_ < static_cast<int>(sizeof params_)) {
        params_[param_length_++] = static_cast<char>(byte);
      } else {
        overlong_ = true;
      }
      break;
    case State::CSI_LINUX:  // the Linux console's F1-F5: ESC [ [ A .. ESC [ [ E
      state_ = State::IDLE;
      if (byte >= 'A' && byte <= 'E')
        add_key(EXTENDED_KEY + scan_code(F1 + (byte - 'A'), alt_ ? ALT : 0), out);
      break;
    case State::SS3:
      if (byte >= 0x40) {
        finish_ss3(byte, out);
      } else if (param_length_ < static_cast<int>(sizeof params_)) {
        params_[param_length_++] = static_cast<char>(byte);
      } else {
        overlong_ = true;
      }
      break;
    case State::MOUSE:
      if (--mouse_bytes_ == 0) state_ = State::IDLE;
      break;
  }
  return out;
}

DecodedKeys KeyDecoder::pause() {
  DecodedKeys out;
  State held = state_;
  state_ = State::IDLE;
  bool bare = param_length_ == 0 && !overlong_;
  switch (held) {
    case State::ESCAPE:
      out.add(ESC);
      break;
    case State::META_ESCAPE:
      out.add(EXTENDED_KEY + 1);  // Alt+Escape
      break;
    case State::CSI:
      if (bare && !alt_) out.add(EXTENDED_KEY + 26);  // Alt+[
      break;
    case State::SS3:
      if (bare && !alt_) out.add(EXTENDED_KEY + 24);  // Alt+O
      break;
    default:
      break;  // an unfinished sequence is dropped whole
  }
  return out;
}
