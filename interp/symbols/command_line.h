// The command line: options, the help and version texts, and the environment variable that
// enlarges the interpreter's stacks.
#pragma once

#include <cstdint>

struct CommandLine {
  const char* transcript = nullptr;  // -tname: the console traffic is copied into name
  bool print_loaded = false;         // -v: values of expressions loaded from the files
  int32_t stack_factor = 1;          // -sN or NORVO_STACKS=N: both stacks N times their size
};

// Scans the options (file names are left for later). --help and --version print their text
// on standard output and end the program with status 0. A stack factor that is not a number
// from 1 to MAX_STACK_FACTOR is reported on standard error and replaced by the nearest one.
CommandLine scan_command_line(int argc, char** argv);
