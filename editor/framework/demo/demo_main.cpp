// The demo program: takes the terminal and runs the demo application on it.
#include <cstdio>
#include <string>
#include <vector>

#include "demo_app.h"
#include "terminal.h"
#include "terminal_source.h"

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  TTerminal terminal;
  std::string error;
  if (!terminal.start(error)) {
    std::fprintf(stderr, "framework_demo: %s\n", error.c_str());
    return 1;
  }
  {
    TTerminalSource source(terminal);
    TDemoApp app(source, files);
    app.initViews();
    app.start();
    app.run();
  }
  terminal.stop();
  return 0;
}
