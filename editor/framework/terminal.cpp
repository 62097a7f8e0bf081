// The terminal through ncursesw: modes and their undo stack, signals, cell output, input events.
#include "terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "cell_grid.h"
#include "key_decoder.h"
#include "keys.h"
#include "screen_model.h"
#include "utf8.h"

// In the checked builds a sanitizer ends the program on a fault without a signal: it calls back.
#if defined(__SANITIZE_ADDRESS__)
#define TERMINAL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERMINAL_SANITIZED 1
#endif
#endif
#ifdef TERMINAL_SANITIZED
#include <sanitizer/common_interface_defs.h>

// The undefined-behaviour sanitizer may run beside the address sanitizer's runtime with its own
// death callback; aborting instead lets the SIGABRT handler give the terminal back.
extern "C" const char* __ubsan_default_options();
extern "C" const char* __ubsan_default_options();
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }
#endif

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
// ncurses defines these lower-case names as macros; nothing below means its versions.
#undef timeout
#undef clear
#undef erase
#undef move
#undef refresh

namespace {

uint64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Writes all of `bytes` to `fd`; usable in a signal handler.
void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// A terminfo string capability, or "" when the terminal has none.
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// One changed mode: the bytes that set it and those that undo it, written as they stand (so a
// signal handler can write them), and for the raw mode the terminal settings to go back to.
// `curses_owned` marks the mode that ncursesw itself undoes on a normal stop.
struct ModeEntry {
  std::array<char, 96> set{};
  std::array<char, 96> undo{};
  bool restores_termios = false;
  bool curses_owned = false;
};

constexpr int kMaxModes = 12;

// The state that signal handlers read. Entries [0, mode_count) are in force; a push fills its
// entry before counting it and a pop uncounts it before undoing, so a handler never sees half an
// entry.
struct SignalState {
  std::array<ModeEntry, kMaxModes> modes;
  volatile sig_atomic_t mode_count = 0;
  termios original{};
  termios raw{};
  int fd = -1;
  int wake_pipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t active = 0;
};
SignalState g_state;

void wake() {
  if (g_state.wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(g_state.wake_pipe[1], &byte, 1);
  }
}

// Undoes every mode in force, top first; async-signal-safe. The terminal may be in the middle of
// a sequence we were writing: CAN ends it, and the colours are reset.
void unwind_modes_async() {
  if (!g_state.active) return;
  static constexpr char kCancel[] = "\x18\x1B[0m";
  write_all(g_state.fd, kCancel, sizeof kCancel - 1);
  for (int i = g_state.mode_count - 1; i >= 0; --i) {
    const ModeEntry& entry = g_state.modes[static_cast<std::size_t>(i)];
    write_all(g_state.fd, entry.undo.data(), std::strlen(entry.undo.data()));
    if (entry.restores_termios) tcsetattr(g_state.fd, TCSADRAIN, &g_state.original);
  }
}

// Sets every mode in force again, bottom first, after the process was continued.
void reapply_modes_async() {
  if (!g_state.active) return;
  for (int i = 0; i < g_state.mode_count; ++i) {
    const ModeEntry& entry = g_state.modes[static_cast<std::size_t>(i)];
    if (entry.restores_termios) tcsetattr(g_state.fd, TCSADRAIN, &g_state.raw);
    write_all(g_state.fd, entry.set.data(), std::strlen(entry.set.data()));
  }
}

constexpr std::array kFatalSignals{SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGSEGV,
                                   SIGBUS,  SIGABRT, SIGFPE, SIGILL};

void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  unwind_modes_async();
  g_state.active = 0;
  // Die of the same signal, so the parent sees how the program ended.
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved_errno;
}

void on_suspend(int) {
  const int saved_errno = errno;
  unwind_modes_async();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  struct sigaction action {};
  action.sa_handler = on_suspend;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  reapply_modes_async();
  g_state.resumed = 1;
  wake();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  g_state.resized = 1;
  wake();
  errno = saved_errno;
}

void on_exit_unwind() {
  unwind_modes_async();
  g_state.active = 0;
}

std::string read_device(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() > (1u << 20)) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// On a Linux virtual console whose screen memory we may read (root, or the console's owner
// with access to it), what the screen showed before we started: the user's screen.
void load_console_screen(TScreenModel& model) {
  const char* name = ttyname(STDIN_FILENO);
  if (name == nullptr) return;
  const std::string_view path(name);
  constexpr std::string_view kConsole = "/dev/tty";
  if (!path.starts_with(kConsole) || path.size() == kConsole.size()) return;
  const std::string number(path.substr(kConsole.size()));
  if (number.find_first_not_of("0123456789") != std::string::npos) return;
  model.load_console(read_device("/dev/vcsa" + number), read_device("/dev/vcsu" + number));
}

// Colours of the PC palette as indexes of the xterm 256-colour palette (nearest colours).
constexpr std::array<short, 16> kPcTo256{16,  19, 34, 37, 124, 127, 130, 248,
                                         240, 63, 83, 87, 203, 207, 227, 231};
// PC colour order (blue first) to the ANSI order (red first).
constexpr std::array<short, 8> kPcToAnsi{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

struct TTerminal::Impl {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;  // ncursesw's output
  bool started = false;
  bool installed = false;  // modes set (false while a child runs)
  bool alternate = false;  // the terminal has a separate alternate screen
  TKeyDecoder decoder;
  TCellGrid shown;      // what the screen shows
  bool repaint = true;  // the next draw writes every cell
  int cursor_x = 0, cursor_y = 0;
  bool cursor_visible = false, cursor_block = false;
  std::string cursor_shape_block, cursor_shape_underline, cursor_shape_reset;
  std::string civis, cnorm, cvvis;  // cursor hidden, normal, very visible
  // Colour mapping: a curses attribute and colour pair for each PC attribute byte, made on use.
  enum class Colours { none, eight, sixteen, full };
  Colours colours = Colours::none;
  bool bright_backgrounds = false;
  std::array<bool, 256> mapped{};
  std::array<attr_t, 256> attrs{};
  std::array<short, 256> pairs{};
  uint64_t auto_due_ms = 0;    // when a held mouse button repeats next
  uint64_t last_input_ms = 0;  // when bytes were last read

  bool take(std::string& error);
  void install();
  void uninstall();
  void push_mode(std::string_view set, std::string_view undo, bool termios, bool curses_owned);
  void pop_mode();
  void map_attribute(uint8_t attr);
  void apply_resize();
  void flush() {
    if (out != nullptr) fflush(out);
  }
  void write_direct(std::string_view text) {
    flush();
    write_all(g_state.fd, text.data(), text.size());
  }
  void resume_curses();
  void release_signals();
  void paint(const TCellGrid& grid, bool show_cursor, int cx, int cy);
  bool run_on_pty(const std::function<int()>& child, int& result);
  // Without an alternate screen: what the user's screen shows, as children left it.
  TScreenModel user_screen;
  bool read_input(int wait);
};

void TTerminal::Impl::push_mode(std::string_view set, std::string_view undo, bool termios,
                                bool curses_owned) {
  if (g_state.mode_count >= kMaxModes) return;
  ModeEntry& entry = g_state.modes[static_cast<std::size_t>(g_state.mode_count)];
  entry = ModeEntry{};
  std::memcpy(entry.set.data(), set.data(), std::min(set.size(), entry.set.size() - 1));
  std::memcpy(entry.undo.data(), undo.data(), std::min(undo.size(), entry.undo.size() - 1));
  entry.restores_termios = termios;
  entry.curses_owned = curses_owned;
  g_state.mode_count = g_state.mode_count + 1;
}

void TTerminal::Impl::pop_mode() {
  if (g_state.mode_count == 0) return;
  g_state.mode_count = g_state.mode_count - 1;
  const ModeEntry& entry = g_state.modes[static_cast<std::size_t>(g_state.mode_count)];
  if (entry.curses_owned) {
    endwin();  // leaves the alternate screen and restores the settings it saved
    flush();
  } else {
    write_direct(entry.undo.data());
  }
  if (entry.restores_termios) tcsetattr(g_state.fd, TCSADRAIN, &g_state.original);
}

bool TTerminal::Impl::take(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  // Only the character type: number formatting stays in the "C" locale the program expects.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    error = std::string("the terminal must use UTF-8, but the locale's character set is ") +
            (codeset != nullptr && *codeset != 0 ? codeset : "unknown") +
            " (set LANG, for example LANG=C.UTF-8)";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) {
    error = "TERM is not set: the terminal type is unknown";
    return false;
  }
  g_state.fd = STDOUT_FILENO;
  if (tcgetattr(STDIN_FILENO, &g_state.original) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(g_state.wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }

  // The handlers go in before ncursesw starts, so that it installs none of its own.
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  static std::vector<char> alt_stack(std::max<std::size_t>(SIGSTKSZ, 65536));
  stack_t stack{};
  stack.ss_sp = alt_stack.data();
  stack.ss_size = alt_stack.size();
  sigaltstack(&stack, nullptr);  // a stack overflow still gives the terminal back
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_suspend;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = on_resize;
  sigaction(SIGWINCH, &action, nullptr);
  static bool registered = false;
  if (!registered) {
    std::atexit(on_exit_unwind);
#ifdef TERMINAL_SANITIZED
    __sanitizer_set_death_callback(on_exit_unwind);
#endif
    registered = true;
  }

  out = stdout;
  screen = newterm(nullptr, out, stdin);
  if (screen == nullptr) {
    error = std::string("the terminal type \"") + term + "\" is not known";
    out = nullptr;
    release_signals();
    return false;
  }
  // We read the input ourselves; ncursesw must not cut an update short when keys are waiting.
  typeahead(-1);
  decoder.set_family(terminal_family(term));
  alternate = !capability("smcup").empty() && !capability("rmcup").empty();
  if (!alternate) load_console_screen(user_screen);
  if (has_colors()) {
    start_color();
    const int colour_count = COLORS;
    // Sixteen background colours need 256 pairs besides pair 0; with fewer, eight do.
    bright_backgrounds = COLOR_PAIRS > 256;
    if (colour_count >= 256 && COLOR_PAIRS > 128) {
      colours = Colours::full;
    } else if (colour_count >= 16 && COLOR_PAIRS > 128) {
      colours = Colours::sixteen;
    } else if (colour_count >= 8 && COLOR_PAIRS >= 64) {
      colours = Colours::eight;
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
  }
  // Blinking cursor shapes, as the PC has them, where the terminal can set the shape; elsewhere
  // the very-visible cursor is the block.
  const std::string ss = capability("Ss");
  if (!ss.empty()) {
    cursor_shape_block = tparm(const_cast<char*>(ss.c_str()), 1L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    cursor_shape_underline =
        tparm(const_cast<char*>(ss.c_str()), 3L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    cursor_shape_reset = capability("Se");
    if (cursor_shape_reset.empty()) {
      cursor_shape_reset = tparm(const_cast<char*>(ss.c_str()), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    }
  }
  g_state.raw = g_state.original;
  g_state.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR);
  g_state.raw.c_cflag |= CS8;
  g_state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  g_state.raw.c_cc[VMIN] = 1;
  g_state.raw.c_cc[VTIME] = 0;
  g_state.active = 1;
  install();
  return true;
}

// Sets every mode, each with its undo on the stack. ncursesw is already set up: the first time
// by newterm (which enters the alternate screen), later by resuming it.
void TTerminal::Impl::install() {
  // Without an alternate screen, a way out that skips stop() still leaves the screen clean.
  const std::string smcup = capability("smcup");
  const std::string rmcup = alternate ? capability("rmcup") : "\x1B[0m" + capability("clear");
  push_mode(smcup, rmcup, false, true);
  tcsetattr(g_state.fd, TCSADRAIN, &g_state.raw);
  def_prog_mode();  // ncursesw resumes in raw mode after a child
  push_mode("", "", true, false);
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  const std::string smkx = capability("smkx"), rmkx = capability("rmkx");
  write_direct(smkx);
  push_mode(smkx, rmkx, false, false);
  // Mouse: presses, releases and drags, in the SGR form where the terminal has it (the older
  // form comes otherwise and is understood as well).
  static constexpr std::string_view kMouseOn = "\x1B[?1000h\x1B[?1002h\x1B[?1006h";
  static constexpr std::string_view kMouseOff = "\x1B[?1006l\x1B[?1002l\x1B[?1000l";
  write_direct(kMouseOn);
  push_mode(kMouseOn, kMouseOff, false, false);
  static constexpr std::string_view kPasteOn = "\x1B[?2004h";
  static constexpr std::string_view kPasteOff = "\x1B[?2004l";
  write_direct(kPasteOn);
  push_mode(kPasteOn, kPasteOff, false, false);
  // The cursor: hidden until the program places it; given back visible in its normal shape.
  civis = capability("civis"), cnorm = capability("cnorm"), cvvis = capability("cvvis");
  write_direct(civis);
  push_mode(civis, cnorm + cursor_shape_reset, false, false);
  cursor_visible = false;
  installed = true;
  repaint = true;
}

void TTerminal::Impl::uninstall() {
  if (!installed) return;
  installed = false;
  if (!alternate) {
    // Without an alternate screen, the user's screen is what our model of it holds (blank
    // until a child wrote on it): shown again, not covered with our last picture.
    paint(user_screen.grid(), false, 0, 0);
  }
  while (g_state.mode_count > 0) pop_mode();
  flush();
}

void TTerminal::Impl::release_signals() {
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  for (int sig : kFatalSignals) signal(sig, SIG_DFL);
  for (int& fd : g_state.wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void TTerminal::Impl::resume_curses() {
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();  // after endwin this enters the alternate screen and the saved raw settings again
  flush();
}

void TTerminal::Impl::map_attribute(uint8_t attr) {
  mapped[attr] = true;
  const int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x0F;  // with bit 7: a bright background
  attr_t flags = A_NORMAL;
  short pair = 0;
  switch (colours) {
    case Colours::full:
    case Colours::sixteen: {
      if (!bright_backgrounds) bg &= 7;
      pair = static_cast<short>(1 + fg + 16 * bg);
      const short f = colours == Colours::full ? kPcTo256[fg]
                                               : static_cast<short>(kPcToAnsi[fg & 7] + (fg & 8));
      const short b = colours == Colours::full ? kPcTo256[bg]
                                               : static_cast<short>(kPcToAnsi[bg & 7] + (bg & 8));
      init_pair(pair, f, b);
      break;
    }
    case Colours::eight: {
      // Eight colours: a bright foreground is bold, a bright background is not shown. Pair 0
      // is light grey on black.
      const int b = bg & 7;
      pair = static_cast<short>(b * 8 + (7 - (fg & 7)));
      if (pair != 0) init_pair(pair, kPcToAnsi[fg & 7], kPcToAnsi[b]);
      if (fg & 8) flags |= A_BOLD;
      break;
    }
    case Colours::none:
      if ((bg & 7) != 0) flags |= A_REVERSE;
      if (fg & 8) flags |= A_BOLD;
      break;
  }
  attrs[attr] = flags;
  pairs[attr] = pair;
}

void TTerminal::Impl::apply_resize() {
  winsize ws{};
  if (ioctl(g_state.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  repaint = true;
}

// Waits up to `wait` ms (-1: without limit) for input or a signal, and feeds what was read to the
// decoder. Returns false when the wait ended with nothing read.
bool TTerminal::Impl::read_input(int wait) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_state.wake_pipe[0], POLLIN, 0}};
  const int ready = poll(fds, 2, wait);
  if (ready <= 0) return false;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(g_state.wake_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      last_input_ms = monotonic_ms();
      decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), last_input_ms);
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      raise(SIGHUP);  // the terminal is gone: end as a hang-up does
    }
  }
  return false;
}

// Writes the cells of `grid` that differ from what the screen shows, and places the cursor.
void TTerminal::Impl::paint(const TCellGrid& grid, bool show_cursor, int cx, int cy) {
  Impl& t = *this;
  const TPoint extent{getmaxx(stdscr), getmaxy(stdscr)};
  if (t.shown.width() != extent.x || t.shown.height() != extent.y) {
    t.shown.resize(extent.x, extent.y);
    t.repaint = true;
  }
  if (t.repaint) clearok(curscr, TRUE);
  const TCell blank{U' ', 0x07};
  for (int y = 0; y < extent.y; ++y) {
    for (int x = 0; x < extent.x; ++x) {
      TCell cell = grid.contains(x, y) ? grid.at(x, y) : blank;
      // A wide character is drawn with its continuation cell; either half alone is a blank.
      bool wide = false;
      if (cell.ch == 0 || char_width(cell.ch) == 0) {
        cell.ch = U' ';
      } else if (char_width(cell.ch) == 2) {
        wide = x + 1 < extent.x && grid.contains(x + 1, y) && grid.at(x + 1, y).ch == 0;
        if (!wide) cell.ch = U' ';
      }
      const bool same = t.shown.at(x, y) == cell &&
                        (!wide || t.shown.at(x + 1, y) == TCell{0, grid.at(x + 1, y).attr});
      if (t.repaint || !same) {
        if (!t.mapped[cell.attr]) t.map_attribute(cell.attr);
        wchar_t text[2] = {static_cast<wchar_t>(cell.ch), 0};
        cchar_t cc;
        setcchar(&cc, text, t.attrs[cell.attr], t.pairs[cell.attr], nullptr);
        mvwadd_wch(stdscr, y, x, &cc);
        t.shown.at(x, y) = cell;
        if (wide) t.shown.at(x + 1, y) = TCell{0, grid.at(x + 1, y).attr};
      }
      if (wide) ++x;
    }
  }
  t.repaint = false;
  if (show_cursor && cx >= 0 && cy >= 0 && cx < extent.x && cy < extent.y) {
    wmove(stdscr, cy, cx);
    leaveok(stdscr, FALSE);
  } else {
    leaveok(stdscr, TRUE);
  }
  wnoutrefresh(stdscr);
  doupdate();
  t.flush();
}

// Without an alternate screen: runs `child` in a process of its own on a pseudo-terminal whose
// output goes on to the terminal and into the model of the user's screen, and whose input
// comes from the terminal. Returns false (and runs nothing) when no pseudo-terminal can be had.
// The child's result comes back through its exit status (0..255).
bool TTerminal::Impl::run_on_pty(const std::function<int()>& child, int& result) {
  winsize ws{};
  if (ioctl(g_state.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    ws.ws_col = static_cast<unsigned short>(getmaxx(stdscr));
    ws.ws_row = static_cast<unsigned short>(getmaxy(stdscr));
  }
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, &g_state.original, &ws) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  user_screen.resize(ws.ws_col, ws.ws_row);
  // The child goes on where the last one stopped, on the screen as it was left.
  const TPoint at = user_screen.cursor();
  const std::string place =
      "\x1B[" + std::to_string(at.y + 1) + ";" + std::to_string(at.x + 1) + "H";
  write_all(g_state.fd, place.data(), place.size());
  const pid_t pid = fork();
  if (pid < 0) {
    close(master);
    close(slave);
    return false;
  }
  if (pid == 0) {
    // The child's own session, with the pseudo-terminal as its controlling terminal, so that
    // Ctrl+C and job control work there.
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    g_state.active = 0;
    for (int sig : kFatalSignals) signal(sig, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    signal(SIGWINCH, SIG_DFL);
    _exit(child() & 0xFF);
  }
  close(slave);
  // Our terminal passes every key on raw; the child's terminal does the line editing.
  tcsetattr(g_state.fd, TCSADRAIN, &g_state.raw);
  push_mode("", "", true, false);
  bool child_done = false;
  int status = 0;
  for (;;) {
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}, {g_state.wake_pipe[0], POLLIN, 0}};
    const int ready = poll(fds, 3, child_done ? 0 : 100);
    if (ready < 0 && errno != EINTR) break;
    if (fds[2].revents & POLLIN) {
      char drain[64];
      while (::read(g_state.wake_pipe[0], drain, sizeof drain) > 0) {
      }
    }
    if (g_state.resized) {  // left set: the program lays out again afterwards
      winsize now{};
      if (ioctl(g_state.fd, TIOCGWINSZ, &now) == 0 && now.ws_col > 0 && now.ws_row > 0 &&
          (now.ws_col != ws.ws_col || now.ws_row != ws.ws_row)) {
        ws = now;
        ioctl(master, TIOCSWINSZ, &ws);
        user_screen.resize(ws.ws_col, ws.ws_row);
      }
    }
    if (fds[0].revents & POLLIN) {
      char buffer[4096];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) write_all(master, buffer, static_cast<std::size_t>(n));
    }
    bool got_output = false;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        write_all(g_state.fd, buffer, static_cast<std::size_t>(n));
        user_screen.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        got_output = true;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // every holder of the pseudo-terminal closed it
      }
    }
    if (!child_done && waitpid(pid, &status, WNOHANG) == pid) child_done = true;
    // Once the child has ended, what it wrote is read out; a program it left running in the
    // background keeps no hold on us.
    if (child_done && !got_output) break;
  }
  if (!child_done) waitpid(pid, &status, 0);
  close(master);
  pop_mode();
  result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

TTerminal::TTerminal() : impl_(std::make_unique<Impl>()) {}

TTerminal::~TTerminal() { stop(); }

bool TTerminal::start(std::string& error) {
  if (impl_->started) return true;
  if (g_state.active) {
    error = "the terminal is already in use";
    return false;
  }
  if (!impl_->take(error)) return false;
  impl_->started = true;
  return true;
}

void TTerminal::stop() {
  Impl& t = *impl_;
  if (!t.started) return;
  t.uninstall();
  g_state.active = 0;
  delscreen(t.screen);
  t.screen = nullptr;
  t.out = nullptr;
  t.release_signals();
  t.started = false;
}

bool TTerminal::started() const { return impl_->started; }

TPoint TTerminal::size() const {
  if (!impl_->started) return {80, 25};
  return {getmaxx(stdscr), getmaxy(stdscr)};
}

void TTerminal::invalidate() { impl_->repaint = true; }

bool TTerminal::has_alternate_screen() const { return impl_->alternate; }

void TTerminal::draw(const TCellGrid& grid) {
  Impl& t = *impl_;
  if (!t.started || !t.installed) return;
  t.paint(grid, t.cursor_visible, t.cursor_x, t.cursor_y);
}

void TTerminal::set_cursor(int x, int y, bool visible, bool block_shape) {
  Impl& t = *impl_;
  t.cursor_x = x;
  t.cursor_y = y;
  if (!t.started || !t.installed) {
    t.cursor_visible = visible;
    t.cursor_block = block_shape;
    return;
  }
  if (visible != t.cursor_visible || block_shape != t.cursor_block) {
    if (!visible) {
      t.write_direct(t.civis);
    } else if (!t.cursor_shape_block.empty()) {
      t.write_direct(t.cnorm + (block_shape ? t.cursor_shape_block : t.cursor_shape_underline));
    } else {
      t.write_direct(block_shape && !t.cvvis.empty() ? t.cvvis : t.cnorm);
    }
  }
  t.cursor_visible = visible;
  t.cursor_block = block_shape;
}

bool TTerminal::wait_event(TEvent& event, int timeout_ms) {
  Impl& t = *impl_;
  if (!t.started) return false;
  const uint64_t start = monotonic_ms();
  for (;;) {
    if (g_state.resumed) {
      g_state.resumed = 0;
      t.repaint = true;
      g_state.resized = 1;  // the size may have changed while stopped
    }
    if (g_state.resized) {
      g_state.resized = 0;
      t.apply_resize();
      clearEvent(event);
      event.what = evResize;
      return true;
    }
    if (t.decoder.next(event)) {
      if (event.what & (evMouseDown | evMouseMove)) {
        t.auto_due_ms = monotonic_ms() + (event.what == evMouseDown ? 400 : 100);
      }
      return true;
    }
    const uint64_t now = monotonic_ms();
    int wait = -1;
    if (timeout_ms >= 0) {
      const uint64_t end = start + static_cast<uint64_t>(timeout_ms);
      wait = now >= end ? 0 : static_cast<int>(end - now);
    }
    // Held bytes wait from when they came, however often the program calls with short waits.
    const int held_wait = t.decoder.wait_ms();
    const uint64_t held_due = t.last_input_ms + static_cast<uint64_t>(std::max(held_wait, 0));
    const int decoder_wait = held_wait < 0    ? -1
                             : held_due > now ? static_cast<int>(held_due - now)
                                              : 0;
    if (decoder_wait >= 0 && (wait < 0 || decoder_wait < wait)) wait = decoder_wait;
    if (t.decoder.buttons() != 0) {  // a held button repeats as evMouseAuto
      const int auto_wait = t.auto_due_ms > now ? static_cast<int>(t.auto_due_ms - now) : 0;
      if (wait < 0 || auto_wait < wait) wait = auto_wait;
    }
    if (t.read_input(wait)) continue;
    if (g_state.resized || g_state.resumed) continue;
    const uint64_t after = monotonic_ms();
    if (held_wait >= 0 && after >= held_due) {
      t.decoder.timeout();
      continue;
    }
    if (t.decoder.buttons() != 0 && after >= t.auto_due_ms) {
      t.auto_due_ms = after + 100;
      clearEvent(event);
      event.what = evMouseAuto;
      event.mouse = TMouseEvent{};
      event.mouse.where = t.decoder.mouse_where();
      event.mouse.buttons = t.decoder.buttons();
      return true;
    }
    if (timeout_ms >= 0 && after - start >= static_cast<uint64_t>(timeout_ms)) return false;
  }
}

int TTerminal::run_child(const std::function<int()>& child) {
  Impl& t = *impl_;
  if (!t.started) return child();
  t.uninstall();
  int result = 0;
  // On a pseudo-terminal of ours our terminal stays raw, so keys make no signals for us, and
  // a suspend from outside still gives the terminal back.
  if (t.alternate || !t.run_on_pty(child, result)) {
    // Ctrl+C and Ctrl+\ typed to the child reach us too, as the same process group: catch
    // them with handlers that do nothing (a caught signal is set back to its default in the
    // child's exec, an ignored one would stay ignored).
    struct sigaction quiet {
    }, old_int{}, old_quit{}, old_tstp{};
    quiet.sa_handler = [](int) {};
    quiet.sa_flags = SA_RESTART;  // the child's waitpid goes on waiting
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGINT, &quiet, &old_int);
    sigaction(SIGQUIT, &quiet, &old_quit);
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    sigaction(SIGTSTP, &stop_default, &old_tstp);
    result = child();
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigaction(SIGTSTP, &old_tstp, nullptr);
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
  t.decoder.reset();
  t.resume_curses();
  t.install();
  g_state.resized = 1;  // the child may have seen the terminal change size
  return result;
}

void TTerminal::show_user_screen_until_key() {
  Impl& t = *impl_;
  if (!t.started) return;
  const std::string rmcup = capability("rmcup"), smcup = capability("smcup");
  if (t.alternate) {
    t.write_direct(rmcup + t.cnorm);
  } else {
    t.paint(t.user_screen.grid(), true, t.user_screen.cursor().x, t.user_screen.cursor().y);
    t.write_direct(t.cnorm);
  }
  // Any key returns; mouse actions and pastes on the way are dropped.
  TEvent event;
  for (;;) {
    if (t.decoder.next(event)) {
      if (event.what == evKeyDown) break;
      continue;
    }
    if (g_state.resized || g_state.resumed) {
      g_state.resumed = 0;
      g_state.resized = 1;  // handled by the next wait_event
    }
    const int wait = t.decoder.wait_ms();
    if (!t.read_input(wait) && t.decoder.pending()) t.decoder.timeout();
  }
  if (t.alternate) t.write_direct(smcup);
  t.write_direct(t.civis);
  t.cursor_visible = false;
  t.repaint = true;
  g_state.resized = 1;  // the next wait_event tells the program to draw everything again
}
