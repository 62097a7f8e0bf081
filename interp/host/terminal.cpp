// The terminal: raw mode, the signal handlers that restore the user's modes, and the key queue.
#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>

#include "host/console.h"
#include "host/keys.h"

volatile sig_atomic_t keys_signalled = 0;

namespace {

termios user_modes;  // the user's own settings, not a default set
termios raw_modes;
volatile sig_atomic_t in_raw_mode = 0;
volatile sig_atomic_t started = 0;
volatile sig_atomic_t raw_wanted = 0;  // raw mode except while a child has the terminal
int user_file_flags = -1;  // the status flags of standard input before O_ASYNC was added

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t was_continued = 0;

KeyDecoder decoder;
std::deque<int> keys;  // decoded keys, oldest first
// How many of the queued keys are break keys: the poll runs after every delivered line and
// would otherwise scan the rest of a long paste each time, which grows with its square.
size_t break_keys_queued = 0;
long last_byte_ms = 0;  // when the decoder last got a byte, for the escape timeout

long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Raw mode: keys one at a time, no echo, no signals from keys (Ctrl-C and Ctrl-Z are keys
// here), no flow control; output processing stays, so a line feed starts a new line.
void make_raw_modes() {
  raw_modes = user_modes;
  raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw_modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
}

// Both of these run in signal handlers too: only async-signal-safe calls. The modes change at
// once: waiting for output to drain could hang a handler, and typed keys are kept.
void leave_raw_mode() {
  if (user_file_flags >= 0) fcntl(0, F_SETFL, user_file_flags);
  if (in_raw_mode) tcsetattr(0, TCSANOW, &user_modes);
  in_raw_mode = 0;
}

void enter_raw_mode() {
  if (tcsetattr(0, TCSANOW, &raw_modes) != 0) return;
  in_raw_mode = 1;
  // Keys that arrive raise SIGIO, so the break-key poll costs a flag test until one comes.
  if (user_file_flags >= 0) {
    fcntl(0, F_SETOWN, getpid());
    fcntl(0, F_SETFL, user_file_flags | O_ASYNC);
  }
}

void note_input(int) { keys_signalled = 1; }

void note_resize(int) { resized = 1; }

// Dying signals: the terminal is given back and the process dies by the same signal, once the
// handler returns (the handler was reset to the default on entry).
void restore_and_die(int sig) {
  int saved_errno = errno;
  leave_raw_mode();
  raise(sig);
  errno = saved_errno;
}

volatile sig_atomic_t stopping = 0;

// A stop from outside (or Ctrl-Z in a child's shell): the user's modes while stopped; raw mode
// again, from the modes the user may have changed meanwhile, when continued.
void stop_politely(int) {
  int saved_errno = errno;
  stopping = 1;
  leave_raw_mode();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  struct sigaction again {};
  again.sa_handler = stop_politely;
  sigemptyset(&again.sa_mask);
  sigaddset(&again.sa_mask, SIGCONT);
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
  if (raw_wanted) {
    if (tcgetattr(0, &user_modes) == 0) make_raw_modes();
    enter_raw_mode();
  }
  stopping = 0;
  was_continued = 1;
  errno = saved_errno;
}

// A continue after a stop that could not be caught (SIGSTOP): raw mode back, in case the shell
// set its own modes meanwhile.
void continued(int) {
  int saved_errno = errno;
  if (!stopping && raw_wanted) enter_raw_mode();
  was_continued = 1;
  errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (sig == SIGTSTP) sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// The signals whose default ends the process: from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// a closed output pipe, a limit, a timer) and crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
constexpr int DYING_SIGNALS[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGABRT};

// The crash handlers run on a stack of their own, so that they work after a stack overflow.
alignas(16) char signal_stack[1 << 16];

void at_exit_restore() { terminal_restore(); }

bool is_break_key(int key) { return key == 2 || key == 3 || key == 20; }

void count_break_keys() {
  break_keys_queued = static_cast<size_t>(std::count_if(keys.begin(), keys.end(), is_break_key));
}

void queue_decoded(const DecodedKeys& d) {
  for (int i = 0; i < d.count; ++i) {
    keys.push_back(d.key[i]);
    if (is_break_key(d.key[i])) ++break_keys_queued;
  }
}

// A held escape sequence whose time is up is resolved.
void settle_pending_sequence() {
  if (decoder.pending() && now_ms() - last_byte_ms >= KeyDecoder::ESCAPE_TIMEOUT_MS)
    queue_decoded(decoder.pause());
}

// Reads what is there (waiting up to timeout_ms, -1 for ever) and decodes it. False when
// nothing came: a timeout, a signal, or the end of the terminal (*gone).
bool read_keys(int timeout_ms, bool* gone) {
  pollfd p{0, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready <= 0) return false;
  unsigned char bytes[4096];
  ssize_t n = read(0, bytes, sizeof bytes);
  if (n <= 0) {
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) *gone = true;
    return false;
  }
  settle_pending_sequence();  // an Escape held from long ago is not the start of these bytes
  for (ssize_t i = 0; i < n; ++i) queue_decoded(decoder.feed(bytes[i]));
  last_byte_ms = now_ms();
  return true;
}

bool terminal_gone = false;

}  // namespace

bool terminal_start() {
  if (!isatty(0) || tcgetattr(0, &user_modes) != 0) return false;
  make_raw_modes();
  int flags = fcntl(0, F_GETFL);
  user_file_flags = flags >= 0 ? flags : -1;
  stack_t stack{};
  stack.ss_sp = signal_stack;
  stack.ss_size = sizeof signal_stack;
  sigaltstack(&stack, nullptr);
  for (int sig : DYING_SIGNALS) install(sig, restore_and_die, SA_RESETHAND | SA_ONSTACK);
  install(SIGTSTP, stop_politely, SA_RESTART);
  install(SIGCONT, continued, SA_RESTART);
  install(SIGWINCH, note_resize, SA_RESTART);
  install(SIGIO, note_input, SA_RESTART);
  atexit(at_exit_restore);
  enter_raw_mode();
  started = 1;
  raw_wanted = 1;
  return true;
}

void terminal_restore() {
  raw_wanted = 0;
  if (started) leave_raw_mode();
}

void terminal_release() {
  if (!started) return;
  console_flush_output();
  raw_wanted = 0;
  leave_raw_mode();
}

// The user's modes as they were read, not as the child left them, stay the ones to restore.
void terminal_reclaim() {
  if (!started) return;
  raw_wanted = 1;
  enter_raw_mode();
}

int terminal_width() {
  winsize size{};
  if (ioctl(0, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// None when the user has switched the key off (stty eof undef): the code that marks it so is 0,
// which Ctrl-Space types, and that must not end the input.
int terminal_eof_key() {
  cc_t key = user_modes.c_cc[VEOF];
  return key == _POSIX_VDISABLE ? KEY_END : key;
}

int key_wait(bool report_redraw) {
  for (;;) {
    if (report_redraw && was_continued) {
      was_continued = 0;
      resized = 0;
      return KEY_CONTINUED;
    }
    if (report_redraw && resized) {
      resized = 0;
      return KEY_RESIZED;
    }
    if (!keys.empty()) {
      int key = keys.front();
      keys.pop_front();
      if (is_break_key(key)) --break_keys_queued;
      return key;
    }
    if (terminal_gone) return KEY_END;
    console_flush_output();
    int timeout = -1;
    if (decoder.pending()) {
      long left = KeyDecoder::ESCAPE_TIMEOUT_MS - (now_ms() - last_byte_ms);
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    if (!read_keys(timeout, &terminal_gone) && !terminal_gone) settle_pending_sequence();
  }
}

void key_forget_redraws() {
  was_continued = 0;
  resized = 0;
}

void key_read_available() {
  keys_signalled = 0;
  while (read_keys(0, &terminal_gone)) {
  }
  settle_pending_sequence();
}

int key_take_break(bool stop_only, bool* others_left) {
  *others_left = false;
  if (break_keys_queued == 0) return 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    int key = keys[i];
    if (!is_break_key(key)) continue;
    if (stop_only && key != 3) {
      *others_left = true;
      continue;
    }
    keys.erase(keys.begin() + static_cast<long>(i));
    if (key == 3 && *others_left) {
      // The stop overrides the breaks and status requests made before it.
      auto before = keys.begin() + static_cast<long>(i);
      keys.erase(std::remove_if(keys.begin(), before, [](int k) { return k == 2 || k == 20; }),
                 before);
      *others_left = false;
    }
    count_break_keys();
    return key;
  }
  return 0;
}

void key_drop_break_keys() {
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](int k) { return k == 2 || k == 20; }),
             keys.end());
  count_break_keys();
}

bool key_queue_empty() { return keys.empty(); }
