// The console: line input from a terminal (through the line editor) or from a pipe, output
// buffered for both standard handles in the order it was written, the break-key poll, GET-KEY
// and the transcript copy.
#include "host/console.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "eval/context.h"
#include "eval/errors.h"
#include "host/keys.h"
#include "host/leak_check.h"
#include "host/line_editor.h"
#include "host/terminal.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"

FILE* transcript_file = nullptr;
int screen_column = 0;

namespace {

// Output: one buffer for both handles, flushed whenever the handle changes, so that standard
// output and standard error keep their order also when both go to one pipe.
char out_buffer[1 << 15];
size_t out_used = 0;
int out_fd = 1;

// A handle that another program left non-blocking refuses a read or write for which it is not
// ready: the call then waits as it would on a blocking handle, rather than taking the refusal
// for the end of the input or dropping the output. True when the call is worth trying again.
bool retry_after(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{fd, events, 0};
  return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (retry_after(fd, POLLOUT)) continue;
      return;  // a failing console write is ignored
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Output to a terminal shows up as it comes, yet without a system call per line: a line feed
// writes the buffer when the last write is FLUSH_DELAY_MS old, and the evaluator's poll writes
// what has waited that long. Output to a pipe or file waits for a full buffer or a read.
constexpr long FLUSH_DELAY_MS = 10;
bool is_terminal[3] = {false, false, false};
long last_flush_ms = 0;

long coarse_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

inline void out_byte(int fd, char c) {
  if (fd != out_fd || out_used == sizeof out_buffer) {
    console_flush_output();
    out_fd = fd;
  }
  out_buffer[out_used++] = c;
  if (c == '\n' && is_terminal[fd] && coarse_ms() - last_flush_ms >= FLUSH_DELAY_MS)
    console_flush_output();
}

// The text of the current screen row, for a line that is drawn again.
char row_text[256];
int row_length = 0;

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
    while (n < 0 && retry_after(0, POLLIN));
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

int pipe_get_char() {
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

bool terminal = false;        // standard input is a terminal, in raw mode
int second_code = -1;         // GET-KEY: the scan code still to deliver of an extended key
bool breaks_waiting = false;  // a Ctrl-B or Ctrl-T left in the queue by a library loop's poll

// While the status line is written no key acts: its own output would poll again, and the
// keys after a Ctrl-T wait until the line is out.
bool showing_status = false;

void show_memory_status() {
  showing_status = true;
  char text[80];
  snprintf(text, sizeof text, "\n[ Free: %d, GC calls: %d, Total: %ld ]",
           static_cast<int16_t>(free_count), gc_count, static_cast<long>(bytes_allocated));
  text_to_stderr(text);
  console_flush_output();  // no line feed follows
  showing_status = false;
}

// Reads the keys that have come and acts on the break keys among them, in order.
void act_on_break_keys(bool stop_only) {
  key_read_available();
  bool others_left = false;
  while (int key = key_take_break(stop_only, &others_left)) {
    if (key == 2) {
      breaks_waiting = false;
      console_break_line();
      break_here("BREAK", no_value());
    } else if (key == 3) {
      breaks_waiting = false;
      console_break_line();
      to_top_level();
    } else {
      show_memory_status();
    }
  }
  breaks_waiting = others_left;
}

inline void poll_keys() {
  if ((keys_signalled || breaks_waiting) && !showing_status) act_on_break_keys(false);
}

// A standard handle that the process was started without is opened on /dev/null: otherwise the
// first file the program opens would take its number, and the console would read its input from
// that file or write its output into it.
void open_missing_standard_handles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

void host_start(const char* banner) {
  open_missing_standard_handles();
  terminal = terminal_start();
  for (int fd = 1; fd <= 2; ++fd) is_terminal[fd] = isatty(fd);
  for (const char* p = banner; *p; ++p) out_byte(1, *p);
  out_byte(1, '\n');
  screen_column = row_length = 0;
  line_editor_reset();
}

void console_flush_output() {
  if (out_used) write_all(out_fd, out_buffer, out_used);
  out_used = 0;
  last_flush_ms = coarse_ms();
}

void host_finish() {
  console_flush_output();
  terminal_restore();
}

// Present only in an instrumented build (the profile-guided build's training run), whose counts
// _exit would not write.
extern "C" void __gcov_dump() __attribute__((weak));

void host_exit(int status) {
  host_finish();
  run_leak_check();
  if (__gcov_dump) __gcov_dump();
  _exit(status);
}

int console_get_char() {
  if (!terminal) return pipe_get_char();
  if (breaks_waiting) {  // the computation they were meant for is over
    key_drop_break_keys();
    breaks_waiting = false;
  }
  return line_editor_get_char();
}

void console_put_char(FILE* which, int c) {
  poll_keys();
  int fd = which == stderr ? 2 : 1;
  out_byte(fd, static_cast<char>(c));
  if (c == '\n') {
    screen_column = row_length = 0;
  } else {
    ++screen_column;
    if (row_length < static_cast<int>(sizeof row_text))
      row_text[row_length++] = static_cast<char>(c);
  }
  if (transcript_file) putc(c, transcript_file);
}

void screen_write(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) out_byte(1, text[i]);
}

const char* console_row_text(int* length) {
  *length = row_length;
  return row_text;
}

void console_flush_input() {
  showing_status = false;  // an error while writing it has unwound to here
  if (terminal) {
    screen_column = 0;
    line_editor_reset();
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

// Break keys are polled only on a terminal; a pipe carries program text, not keys. Output that
// has waited for a while is written here too, so that a computation that prints little still
// shows it.
void host_interrupt_check() {
  poll_keys();
  if (out_used && is_terminal[out_fd] && coarse_ms() - last_flush_ms >= FLUSH_DELAY_MS)
    console_flush_output();
}

void host_stop_check() {
  if (!showing_status) act_on_break_keys(true);
}

// Keys as GET-KEY delivers them: an extended key as 0 and then its scan code. On a pipe the
// input bytes are the keys, and the end of the input reads as Ctrl-Z.
int console_get_key() {
  if (second_code >= 0) {
    int code = second_code;
    second_code = -1;
    return code;
  }
  if (!terminal) {
    console_flush_output();
    int c = pipe_get_char();  // keeps the place in the line that the transcript copy follows
    return c < 0 ? 26 : c;
  }
  int key = key_wait(false);
  if (key == KEY_END) return 26;
  if (is_extended_key(key)) {
    second_code = key - EXTENDED_KEY;
    return 0;
  }
  return key;
}

Node* builtin_get_key() {
  last_arg();
  return make_fixnum(console_get_key());
}

void console_suspend() { terminal_release(); }

void console_resume() { terminal_reclaim(); }
