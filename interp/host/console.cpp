// The console: line input from a terminal (raw mode, our own line editor) or from a pipe,
// output buffered for both standard handles in the order it was written, the transcript copy.
#include "host/console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eval/context.h"
#include "eval/errors.h"
#include "memory/alloc.h"
#include "streams/stream.h"

FILE* transcript_file = nullptr;

namespace {

// Output: one buffer for both handles, flushed whenever the handle changes, so that standard
// output and standard error keep their order also when both go to one pipe.
char out_buffer[1 << 15];
size_t out_used = 0;
int out_fd = 1;

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // a failing console write is ignored
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Output to a terminal is written at the end of every line, so that a long computation shows
// its lines as they come; output to a pipe or file waits for the buffer to fill or for a read.
bool line_flushed[3] = {false, false, false};

void out_byte(int fd, char c) {
  if (fd != out_fd || out_used == sizeof out_buffer) {
    console_flush_output();
    out_fd = fd;
  }
  out_buffer[out_used++] = c;
  if (c == '\n' && line_flushed[fd]) console_flush_output();
}

// Input from a pipe or file: read in blocks; a line of any length passes whole.
unsigned char in_buffer[1 << 16];
size_t in_next = 0;
size_t in_end = 0;
bool in_eof = false;
bool mid_line = false;  // some of the current line has been delivered, not its line feed

// The transcript gets each input line whole when its first byte is read, as the terminal
// copies a line when Enter completes it; a line longer than the buffer goes on at each refill.
bool copying_line = false;

void copy_line_to_transcript() {
  const unsigned char* start = in_buffer + in_next;
  const unsigned char* end = in_buffer + in_end;
  const unsigned char* stop = static_cast<const unsigned char*>(memchr(start, '\n', end - start));
  copying_line = !stop;
  if (stop) end = stop + 1;
  fwrite(start, 1, static_cast<size_t>(end - start), transcript_file);
}

int raw_byte() {
  if (in_next == in_end) {
    if (in_eof) return -1;
    console_flush_output();
    ssize_t n;
    do n = read(0, in_buffer, sizeof in_buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      in_eof = true;
      return -1;
    }
    in_next = 0;
    in_end = static_cast<size_t>(n);
    if (copying_line && transcript_file) copy_line_to_transcript();
  }
  return in_buffer[in_next++];
}

// Terminal state.
bool terminal = false;
termios saved_modes;
bool modes_changed = false;

// Keys that arrive while no line is being typed raise SIGIO, which only sets this flag; the
// break-key poll then reads them. Polling therefore costs a flag test until a key is pressed.
volatile sig_atomic_t keys_arrived = 0;
int saved_file_flags = -1;

void note_keys(int) { keys_arrived = 1; }

void restore_terminal() {
  if (saved_file_flags >= 0) {
    fcntl(0, F_SETFL, saved_file_flags);
    saved_file_flags = -1;
  }
  if (modes_changed) {
    tcsetattr(0, TCSAFLUSH, &saved_modes);
    modes_changed = false;
  }
}

void restore_and_reraise(int sig) {
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void enter_raw_mode() {
  if (tcgetattr(0, &saved_modes) != 0) return;
  termios raw = saved_modes;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSAFLUSH, &raw) != 0) return;
  modes_changed = true;
  static bool registered = false;
  if (!registered) atexit(restore_terminal);
  registered = true;
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
    signal(sig, restore_and_reraise);
  struct sigaction action {};
  action.sa_handler = note_keys;
  action.sa_flags = SA_RESTART;
  sigaction(SIGIO, &action, nullptr);
  int flags = fcntl(0, F_GETFL);
  if (flags >= 0 && fcntl(0, F_SETOWN, getpid()) == 0 && fcntl(0, F_SETFL, flags | O_ASYNC) == 0)
    saved_file_flags = flags;
}

// A key waiting on the terminal, or 0.
int key_poll() {
  pollfd p{0, POLLIN, 0};
  unsigned char c;
  if (poll(&p, 1, 0) == 1 && (p.revents & POLLIN) && read(0, &c, 1) == 1) return c;
  return 0;
}

void show_memory_status() {
  char text[80];
  snprintf(text, sizeof text, "\n[ Free: %d, GC calls: %d, Total: %ld ]",
           static_cast<int16_t>(free_count), gc_count, static_cast<long>(bytes_allocated));
  text_to_stderr(text);
  console_flush_output();  // no line feed follows
}

// The terminal line editor: a line is edited until Enter, then delivered byte by byte.
unsigned char* line_buffer = nullptr;
int* line_starts = nullptr;
int line_capacity = 0;
int line_count = 0;  // while typing: bytes typed; while delivering: bytes left
int line_next = 0;
int screen_column = 0;

void screen_put(char c) { out_byte(1, c); }

bool grow_line() {
  int capacity = line_capacity ? line_capacity * 2 : 256;
  auto* bytes = static_cast<unsigned char*>(realloc(line_buffer, static_cast<size_t>(capacity)));
  if (!bytes) return false;
  line_buffer = bytes;
  auto* starts =
      static_cast<int*>(realloc(line_starts, static_cast<size_t>(capacity) * sizeof(int)));
  if (!starts) return false;
  line_starts = starts;
  line_capacity = capacity;
  return true;
}

int key_wait() {
  console_flush_output();
  unsigned char c;
  for (;;) {
    ssize_t n = read(0, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

int terminal_get_char() {
  if (line_count > 0) {
    --line_count;
    return line_buffer[line_next++];
  }
  line_count = 0;
  for (;;) {
    int c = key_wait();
    if (c < 0 || c == 26 || c == saved_modes.c_cc[VEOF]) {  // end of input
      console_break_line();
      return -1;
    }
    if (line_count + 1 >= line_capacity && !grow_line()) continue;  // no room: key dropped
    if (c == 13 || c == 10) {
      line_buffer[line_count++] = 10;
      screen_put('\n');
      screen_column = 0;
      if (transcript_file) fwrite(line_buffer, 1, static_cast<size_t>(line_count), transcript_file);
      line_next = 0;
      --line_count;
      return line_buffer[line_next++];
    }
    if (c == 8 || c == 127) {
      if (line_count == 0) continue;
      --line_count;
      while (line_starts[line_count] < screen_column) {
        screen_put(8);
        screen_put(' ');
        screen_put(8);
        --screen_column;
      }
      continue;
    }
    if (c == 9 || (c >= 32 && c <= 126)) {
      line_buffer[line_count] = static_cast<unsigned char>(c);
      line_starts[line_count] = screen_column;
      if (c == 9) {
        do {
          screen_put(' ');
          ++screen_column;
        } while (screen_column % 8 != 0);
      } else {
        screen_put(static_cast<char>(c));
        ++screen_column;
      }
      ++line_count;
      continue;
    }
    console_break_line();
    if (c == 3) to_top_level();
    if (c == 7) cleanup_break();
    if (c == 16) continue_break();
    return c;
  }
}

}  // namespace

void host_start(const char* banner) {
  terminal = isatty(0);
  line_flushed[1] = isatty(1);
  line_flushed[2] = isatty(2);
  if (terminal) enter_raw_mode();
  for (const char* p = banner; *p; ++p) out_byte(1, *p);
  out_byte(1, '\n');
  screen_column = line_count = line_next = 0;
}

void console_flush_output() {
  if (out_used) write_all(out_fd, out_buffer, out_used);
  out_used = 0;
}

void host_finish() {
  console_flush_output();
  restore_terminal();
}

void host_exit(int status) {
  host_finish();
  _exit(status);
}

int console_get_char() {
  if (terminal) return terminal_get_char();
  if (!mid_line && transcript_file && in_next < in_end) copy_line_to_transcript();
  int c = raw_byte();
  if (!mid_line && transcript_file && c >= 0 && in_next == 1) {
    // The line began with a refill: copy it from its first byte.
    --in_next;
    copy_line_to_transcript();
    ++in_next;
  }
  mid_line = c >= 0 && c != '\n';
  return c;
}

void console_put_char(FILE* which, int c) {
  host_interrupt_check();
  out_byte(which == stderr ? 2 : 1, static_cast<char>(c));
  if (c == '\n')
    screen_column = 0;
  else
    ++screen_column;
  if (transcript_file) putc(c, transcript_file);
}

void console_flush_input() {
  if (terminal) {
    screen_column = line_count = line_next = 0;
    return;
  }
  // What is left of the current line is dropped, as the terminal drops its delivered line.
  while (mid_line) {
    int c = raw_byte();
    mid_line = c >= 0 && c != '\n';
  }
}

void console_break_line() {
  console_flush_input();
  console_put_char(stdout, '\n');
}

// Break keys are polled only on a terminal; a pipe carries program text, not keys. A polled
// key is consumed: Ctrl-B opens a break loop, Ctrl-C goes to the top level, Ctrl-T shows the
// memory status, and any other key is dropped.
void host_interrupt_check() {
  if (!keys_arrived) return;
  keys_arrived = 0;
  while (int k = key_poll()) {
    if (k == 2) {
      console_break_line();
      break_here("BREAK", no_value());
    } else if (k == 3) {
      console_break_line();
      to_top_level();
    } else if (k == 20) {
      show_memory_status();
    }
  }
}

void console_suspend() {
  console_flush_output();
  restore_terminal();
}

// The user's own modes are put back first, so that a child that left the terminal changed
// does not become what the interpreter restores at its end.
void console_resume() {
  if (!terminal) return;
  tcsetattr(0, TCSANOW, &saved_modes);
  enter_raw_mode();
}
