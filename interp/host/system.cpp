// Host services and the built-ins that sit on them: SYSTEM, EXIT and TYPE-OF, the random-number
// state behind RANDOM, and the native stack's size.
#include "host/system.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/errors.h"
#include "host/console.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"

extern char** environ;

namespace {

const char* user_shell() {
  const char* shell = getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

// While the child runs, the terminal's interrupt keys reach the whole foreground group: the
// child acts on them, the interpreter must not. They are caught rather than ignored, because a
// signal that is ignored when it arrives is lost, and a child that has not yet set its own
// actions inherits the ignoring: a key pressed while the child starts is instead remembered and
// passed on to it. The previous actions come back afterwards.
volatile sig_atomic_t interrupt_during_child = 0;

void remember_interrupt(int signal_number) { interrupt_during_child = signal_number; }

struct CaughtInterrupts {
  struct sigaction saved_int {};
  struct sigaction saved_quit {};
  CaughtInterrupts() {
    interrupt_during_child = 0;
    struct sigaction remember {};
    remember.sa_handler = remember_interrupt;
    sigemptyset(&remember.sa_mask);
    sigaction(SIGINT, &remember, &saved_int);
    sigaction(SIGQUIT, &remember, &saved_quit);
  }
  ~CaughtInterrupts() {
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
  }
};

int spawn_shell(const char* command) {
  const char* shell = user_shell();
  char* argv[4];
  argv[0] = const_cast<char*>(shell);
  argv[1] = command ? const_cast<char*>("-c") : nullptr;
  argv[2] = const_cast<char*>(command);
  argv[3] = nullptr;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // Piped input is the interpreter's own program text: a command must not read it away.
  if (!isatty(0)) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  pid_t child;
  int error;
  {
    CaughtInterrupts caught;
    error = posix_spawnp(&child, shell, &actions, &attributes, argv, environ);
    if (error == 0) {
      if (interrupt_during_child) kill(child, interrupt_during_child);
      int status;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// Park-Miller minimal standard generator (16807 mod 2^31 - 1) by Schrage's decomposition, so
// that no product leaves 32 bits.
int32_t random_state = 1;

int32_t next_random() {
  if (random_state <= 0) random_state = 1;
  int32_t hi = random_state / 127773;
  int32_t lo = random_state % 127773;
  int32_t t = 16807 * lo - 2836 * hi;
  if (t < 0) t += 2147483647;
  random_state = t;
  return t;
}

}  // namespace

int host_run_command(const char* command) {
  console_flush_output();
  fflush(nullptr);  // files written so far are complete for the command to read
  console_suspend();
  int error = spawn_shell(command);
  console_resume();
  return error;
}

// The remainder takes the sign of the (positive) state, so a negative bound gives
// 0 .. |bound| - 1; the state is below 2^31 - 1, so a bound of INT32_MIN cannot trap.
int32_t host_random(int32_t bound) { return next_random() % bound; }

void host_reserve_native_stack(uint64_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  if (limit.rlim_cur >= bytes) return;
  rlim_t wanted = static_cast<rlim_t>(bytes);
  if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
  limit.rlim_cur = wanted;
  setrlimit(RLIMIT_STACK, &limit);
}

// SYSTEM [command]: "COMMAND", the default, is an interactive shell. A command with a zero
// byte inside is refused as the host refuses an argument it cannot pass, not run cut short.
Node* builtin_system() {
  Node* text = more_args() ? next_string() : NIL;
  last_arg();
  const char* command = text ? str_text(text) : "COMMAND";
  if (text && strlen(command) != static_cast<size_t>(str_len(text))) return make_fixnum(EINVAL);
  int error = host_run_command(strcasecmp(command, "COMMAND") == 0 ? nullptr : command);
  return error == 0 ? s_T : make_fixnum(error);
}

Node* builtin_exit() {
  last_arg();
  normal_exit();
}

// TYPE-OF value; arguments after the first are ignored.
Node* builtin_type_of() {
  Node* v = next_arg();
  if (!v) return NIL;
  switch (v->type) {
    case SUBR:
      return s_TYPE_SUBR;
    case FSUBR:
      return s_TYPE_FSUBR;
    case CONS:
      return s_TYPE_CONS;
    case SYMBOL:
      return s_TYPE_SYMBOL;
    case FIXNUM:
      return s_TYPE_FIXNUM;
    case FLONUM:
      return s_TYPE_FLONUM;
    case STRING:
      return s_TYPE_STRING;
    case OBJECT:
      return s_TYPE_OBJECT;
    case FILE_STREAM:
      return s_TYPE_FILE_STREAM;
    case ARRAY:
      return s_TYPE_ARRAY;
    case CLOSURE:
      return s_TYPE_CLOSURE;
    case CHARACTER:
      return s_TYPE_CHARACTER;
    case UNNAMED_STREAM:
      return s_TYPE_UNNAMED_STREAM;
    default:
      lisp_fail("bad node type");
  }
}
