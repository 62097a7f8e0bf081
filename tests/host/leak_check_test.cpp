// The sanitizer build checks for leaks at every way out of the program: the exit routine ends
// the process through _exit, which used to skip the leak check, so leak-free runs proved
// nothing. A child process leaks a block and leaves through the exit routine; the check must
// find the leak and fail the exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "host/console.h"

namespace {

void* volatile leak_sink = nullptr;

// Allocates blocks and drops every pointer to them.
[[gnu::noinline, maybe_unused]] void leak_blocks() {
  for (int i = 0; i < 16; ++i) leak_sink = malloc(4096);
  leak_sink = nullptr;
}

// The status of a child that runs body and then leaves through host_exit(0).
template <typename Body>
[[maybe_unused]] int exit_status_of_child(Body body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int quiet = open("/dev/null", O_WRONLY);  // the expected leak report is not shown
    dup2(quiet, 2);
    body();
    host_exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(LeakCheck, RunsWhenTheProgramExits) {
#ifndef NORVO_SANITIZE
  GTEST_SKIP() << "only the sanitizer build checks for leaks";
#else
  EXPECT_EQ(exit_status_of_child([] {}), 0);
  EXPECT_NE(exit_status_of_child([] { leak_blocks(); }), 0);
#endif
}

}  // namespace
