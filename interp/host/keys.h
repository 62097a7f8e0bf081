// The key decoder: terminal bytes and escape-sequence timeouts in, PC key codes out.
//
// A key is one code 0-255 (Enter 13, Backspace 8 or 127, control keys their ASCII codes), or
// an extended key that a PC delivers as two codes: 0 and then its scan code (F1 is 0, 59).
// Extended keys are decoded from whole escape sequences of xterm, tmux and screen, rxvt and the
// Linux console, in both cursor-key modes. An unknown sequence is dropped whole. A bare Escape
// is told from the start of a sequence by time: the caller reports a pause in the input.
#pragma once

// An extended key is EXTENDED_KEY + its scan code; a plain key is its code.
constexpr int EXTENDED_KEY = 256;

inline bool is_extended_key(int key) { return key >= EXTENDED_KEY; }

// PC scan codes of the extended keys the line editor acts on.
enum ScanCode : int {
  SCAN_HOME = 71,
  SCAN_UP = 72,
  SCAN_LEFT = 75,
  SCAN_RIGHT = 77,
  SCAN_END = 79,
  SCAN_DOWN = 80,
  SCAN_DELETE = 83,
  SCAN_CTRL_LEFT = 115,
  SCAN_CTRL_RIGHT = 116,
};

// The keys completed by one byte or one pause: at most two.
struct DecodedKeys {
  int key[2];
  int count = 0;
  void add(int k) { key[count++] = k; }
};

class KeyDecoder {
 public:
  DecodedKeys feed(unsigned char byte);
  // No byte has come for the escape timeout: what is held is resolved (a bare Escape, an Alt
  // key) or dropped.
  DecodedKeys pause();
  // True while bytes of an unfinished sequence are held: the caller waits at most the escape
  // timeout for the next byte and then calls pause().
  bool pending() const { return state_ != State::IDLE; }

  static constexpr int ESCAPE_TIMEOUT_MS = 30;

 private:
  enum class State { IDLE, ESCAPE, META_ESCAPE, CSI, CSI_LINUX, SS3, MOUSE };

  void start_sequence(State state);
  void finish_csi(unsigned char final_byte, DecodedKeys& out);
  void finish_ss3(unsigned char final_byte, DecodedKeys& out);
  void feed_idle(unsigned char byte, DecodedKeys& out);
  void add_key(int key, DecodedKeys& out) const;

  State state_ = State::IDLE;
  bool alt_ = false;  // an Escape came before the sequence: the key is an Alt key
  char params_[16];   // parameter and intermediate bytes of a CSI or SS3 sequence
  int param_length_ = 0;
  bool overlong_ = false;
  int mouse_bytes_ = 0;
};
