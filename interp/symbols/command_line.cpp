// The command line: -t, -v and -s, --help and --version, and NORVO_STACKS.
#include "symbols/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/alloc.h"

namespace {

// Collects the start options into a CommandLine: the defaults first, then the environment, then
// the arguments from left to right, so a later setting replaces an earlier one. Both sources of a
// stack factor pass through stack_factor_of, which complains on standard error but still returns a
// usable number. The two long options end the process from inside the scan.
const char* const HELP_TEXT =
    "Usage: norvo [-tFILE] [-v] [-sN] [FILE ...]\n"
    "An interactive interpreter for an object-oriented Lisp dialect.\n"
    "\n"
    "At start norvo restores the workspace \"norvo.wks\" of the current directory if there is\n"
    "one, loads \"init.lsp\" from there, then every FILE in order (\".lsp\" is added to a name\n"
    "without an extension), and reads expressions at the prompt \"> \" until end of input.\n"
    "\n"
    "  -tFILE      copy the console traffic (prompts, input lines, output) into FILE\n"
    "  -v          print the value of every expression loaded from the FILEs\n"
    "  -sN         make the evaluation and argument stacks N times larger (N from 1 to 64)\n"
    "              for deeply recursive programs; the environment variable NORVO_STACKS=N\n"
    "              does the same, also when norvo is started by another program\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: Ctrl-C back to the top level, Ctrl-B break loop, Ctrl-T memory status,\n"
    "Ctrl-D or Ctrl-Z end of input (at the prompt this ends norvo, as (EXIT) does).\n"
    "Left, Right, Home, End, Delete and Ctrl+Left/Right edit the line, Up and Down recall\n"
    "earlier lines. Other options beginning with '-' are ignored. See norvo(1).\n";

const char* const VERSION_TEXT = "NORVO version 2.0\n";

// The factor of a -s option or of NORVO_STACKS; where names the source in a complaint.
int32_t stack_factor_of(const char* text, const char* where) {
  char* end = nullptr;
  // strtol saturates when the number does not fit a long, so a huge value reaches the upper limit
  // check below instead of wrapping round.
  long n = strtol(text, &end, 10);
  // The first test catches text without digits, such as the empty rest of a bare -s; the second
  // catches a tail, as in "4x".
  if (end == text || *end != '\0' || n < 1) {
    fprintf(stderr, "norvo: %s wants a number from 1 to %d: the stacks keep their size\n", where,
            MAX_STACK_FACTOR);
    return 1;
  }
  if (n > MAX_STACK_FACTOR) {
    fprintf(stderr, "norvo: %s is more than %d: %d is used\n", where, MAX_STACK_FACTOR,
            MAX_STACK_FACTOR);
    return MAX_STACK_FACTOR;
  }
  // The checks above leave n between 1 and MAX_STACK_FACTOR, so the cast loses nothing.
  return static_cast<int32_t>(n);
}

}  // namespace

// Only the first two characters of an option count, so -verbose is -v and -tx names x.
CommandLine scan_command_line(int argc, char** argv) {
  CommandLine options;
  // A variable that is set but empty counts as absent and draws no complaint.
  if (const char* env = getenv("NORVO_STACKS"); env && *env)
    options.stack_factor = stack_factor_of(env, "NORVO_STACKS");
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '-') continue;
    if (strcmp(a, "--help") == 0) {
      fputs(HELP_TEXT, stdout);
      exit(0);
    }
    if (strcmp(a, "--version") == 0) {
      fputs(VERSION_TEXT, stdout);
      exit(0);
    }
    // The name points into argv and is not copied, so argv must outlive the options. A bare -t
    // gives an empty string, not null.
    if (a[1] == 't' || a[1] == 'T') options.transcript = a + 2;
    if (a[1] == 'v' || a[1] == 'V') options.print_loaded = true;
    // This overrides the environment even when the number is bad: NORVO_STACKS=8 with -sx ends
    // with a factor of 1.
    if (a[1] == 's' || a[1] == 'S') options.stack_factor = stack_factor_of(a + 2, "-s");
  }
  return options;
}
