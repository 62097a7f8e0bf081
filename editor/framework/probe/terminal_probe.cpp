// A test driver for the terminal layer: draws a grid of colours and texts and lists the events
// it decodes. Keys: q quits; c runs a child program on the user's screen; u shows the user's
// screen until a key; a aborts, s crashes, x throws, e exits without stopping the terminal (each
// to show that the terminal is given back). An Escape that nothing takes arms the Escape prefix.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "cell_grid.h"
#include "event.h"
#include "key_prefix.h"
#include "keys.h"
#include "terminal.h"
#include "utf8.h"

namespace {

// Exercises the terminal layer by hand: main loops over painting a whole grid, waiting for one
// event, logging it and acting on a few letter keys. describe turns an event into a log line after
// the Escape prefix has been applied, and paint shows the log under a colour chart. The terminal
// must be started before the loop, and a normal quit stops it before printing. The child program
// runs through a callback given to the terminal, which hands its exit status back for the log.
std::string describe(const TEvent& event) {
  char text[160];
  switch (event.what) {
    case evKeyDown: {
      std::string ch;
      // Control characters are left out of the quotes, since printing them into the grid would not
      // show a readable character.
      if (event.keyDown.charCode >= 0x20) ch = utf8_encode(event.keyDown.charCode);
      std::snprintf(text, sizeof text, "key %04X char %X '%s' shift %02X", event.keyDown.keyCode,
                    static_cast<unsigned>(event.keyDown.charCode), ch.c_str(),
                    event.keyDown.shiftState);
      return text;
    }
    case evMouseDown:
    case evMouseUp:
    case evMouseMove:
    case evMouseAuto:
    case evMouseWheel: {
      const char* kind = event.what == evMouseDown   ? "down"
                         : event.what == evMouseUp   ? "up"
                         : event.what == evMouseMove ? "move"
                         : event.what == evMouseAuto ? "auto"
                                                     : "wheel";
      std::snprintf(text, sizeof text, "mouse %s %d,%d buttons %d%s wheel %d shift %02X", kind,
                    event.mouse.where.x, event.mouse.where.y, event.mouse.buttons,
                    event.mouse.doubleClick ? " double" : "", event.mouse.wheel,
                    event.mouse.shiftState);
      return text;
    }
    case evPaste: {
      std::string shown;
      // Line feeds appear as bars so that a paste of several lines stays on one log line. The text
      // is built as a string, because its length is not bounded by the buffer above.
      for (char c : event.paste) shown += c == '\n' ? '|' : c;
      return "paste [" + shown + "]";
    }
    case evResize:
      return "resize";
    default:
      return "other";
  }
}

void paint(TCellGrid& grid, const std::deque<std::string>& log, int events) {
  grid.fill(0, 0, grid.width(), grid.height(), TCell{U'░', 0x71});
  grid.fill(0, 0, grid.width(), 1, TCell{U' ', 0x70});
  grid.put_text(1, 0, "Проба терминала", 0x74);
  grid.put_text(18, 0, "q выход  c дочерняя  u экран  a s x e аварии", 0x70);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%X%X", bg, fg);
      // Each cell is labelled with its own attribute in hex: background 1 with foreground 15 gives
      // "1F", drawn in 0x1F at column 47, row 3.
      grid.put_text(2 + fg * 3, 2 + bg, hex, static_cast<uint8_t>(bg << 4 | fg));
    }
  }
  grid.put_text(52, 2, "┌──────────┐", 0x1F);
  grid.put_text(52, 3, "│ 漢字 wide│", 0x1F);
  grid.put_text(52, 4, "╚══════════╝", 0x1E);
  char count[40];
  std::snprintf(count, sizeof count, "events %d size %dx%d", events, grid.width(), grid.height());
  grid.put_text(2, 11, count, 0x1F);
  int y = 12;
  // Ten log lines fill rows 12 to 21, below the counter on row 11.
  for (const std::string& line : log) grid.put_text(2, y++, line, 0x1E);
}

int run_child_program() {
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's command can be chosen (PROBE_CHILD), for trying programs that read keys.
    const char* command = std::getenv("PROBE_CHILD");
    if (command == nullptr) command = "echo CHILD-RAN; stty -a | grep -o ' icanon' | tee child.txt";
    execl("/bin/sh", "sh", "-c", command, nullptr);
    // Reached only when the shell could not be started. _exit leaves the copied exit handlers and
    // stdio buffers of the parent alone; 127 is the shell's usual code for a command not found.
    _exit(127);
  }
  int status = 0;
  if (pid > 0) {
    // A signal may interrupt the wait before the child ends, so EINTR just waits again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A child killed by a signal reports 128 plus its number, as shells do: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main() {
  TTerminal terminal;
  std::string error;
  if (!terminal.start(error)) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    return 1;
  }
  TKeyPrefix prefix;
  std::deque<std::string> log;
  int events = 0;
  TCellGrid grid;
  for (;;) {
    // The size is read on each pass, so a resize event needs no branch of its own below.
    const TPoint size = terminal.size();
    if (grid.width() != size.x || grid.height() != size.y) grid.resize(size.x, size.y);
    paint(grid, log, events);
    terminal.set_cursor(2, 11, true, false);
    terminal.draw(grid);
    TEvent event;
    if (!terminal.wait_event(event, -1)) continue;
    ++events;
    // The prefix may rewrite the event in place, so it runs before the event is logged and before
    // its key is tested.
    const bool changed = prefix.apply(event);
    log.push_back((changed ? "prefixed " : "") + describe(event));
    while (log.size() > 10) log.pop_front();
    if (event.what != evKeyDown) continue;
    if (event.keyDown.keyCode == kbEsc) {
      // No view exists here to take an Escape, so each one that arrives as a plain key arms the
      // prefix.
      prefix.escape_unhandled();
      continue;
    }
    switch (event.keyDown.charCode) {
      case U'q':
        // Stopping first gives the screen back, so the closing line is printed on the user's own
        // screen.
        terminal.stop();
        std::printf("terminal_probe: done after %d events\n", events);
        return 0;
      case U'c': {
        const int status = terminal.run_child(run_child_program);
        log.push_back("child status " + std::to_string(status));
        break;
      }
      case U'u':
        terminal.show_user_screen_until_key();
        break;
      case U'a':
        std::abort();
      case U's': {
        // volatile keeps the compiler from dropping the write that is meant to crash.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        break;
      }
      case U'x':
        throw std::runtime_error("an exception nobody catches");
      case U'e':
        // std::exit does not unwind the stack, so the destructor of the local `terminal` does not
        // run on this path.
        std::exit(3);
      default:
        break;
    }
  }
}
