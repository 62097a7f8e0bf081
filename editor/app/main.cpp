// lispedit's main: the command line, the start-up line, the terminal and the application.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/interpreter_run.h"
#include "app/lisp_app.h"
#include "terminal.h"
#include "terminal_source.h"

#ifndef LISPEDIT_DATA_DIR
// Starts the program and winds it down: options that only print are answered before the terminal
// is touched, then the application runs inside its own block, and the terminal is restored after
// it. The exit status is 0 for a normal end, 1 when the terminal cannot be started and 2 for a bad
// option.
#define LISPEDIT_DATA_DIR ""
#endif

int main(int argc, char** argv) {
  TCommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cl.action) {
    case TCommandLine::help:
      std::fputs(helpText().c_str(), stdout);
      return 0;
    case TCommandLine::version:
      std::fputs(versionText().c_str(), stdout);
      return 0;
    case TCommandLine::bad_option:
      std::fprintf(stderr, "lispedit: %s\n", cl.message.c_str());
      return 2;
    case TCommandLine::run:
      break;
  }
  std::printf("%s\n", startUpLine().c_str());
  // Flushed so that the line is out before the terminal changes mode.
  std::fflush(stdout);
  TTerminal terminal;
  std::string error;
  if (!terminal.start(error)) {
    std::fprintf(stderr, "lispedit: %s\n", error.c_str());
    return 1;
  }
  // Declared outside the block because they are needed after the application is destroyed.
  bool ran = false;
  int rows = terminal.size().y;
  {
    TTerminalSource source(terminal);
    TLispSettings settings;
    settings.files = cl.files;
    settings.programDir = ownProgramDir();
    settings.dataDir = LISPEDIT_DATA_DIR;
    // Declared after `source`, so it is destroyed first, and both go before terminal.stop().
    TLispApp app(source, std::move(settings));
    app.start();
    app.run();
    ran = app.interpreterRan;
    // Read again, as the window may have been resized during the run.
    rows = terminal.size().y;
  }
  terminal.stop();
  if (ran) {
    // The interpreter's last screen stays, with the cursor at the start of its bottom row.
    std::printf("\x1B[%d;1H", rows > 0 ? rows : 1);
    std::fflush(stdout);
  }
  return 0;
}
