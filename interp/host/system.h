// Host services beyond the console and files: running a command through the user's shell, the
// random-number state, and the size of the native stack.
#pragma once

#include <cstdint>

// Runs the command through the user's shell ($SHELL, else /bin/sh) and waits for it; a null
// command starts an interactive shell. 0 when the shell was started (its own exit status is
// not looked at), else the host's error number (2 when there is no such shell).
int host_run_command(const char* command);

// The next value of the run's random-number generator reduced to 0 .. |bound| - 1; bound is
// not 0. The state starts at 1 in every run and nothing resets it.
int32_t host_random(int32_t bound);

// Allows the native stack to grow to at least the given number of bytes, as far as the host's
// hard limit allows. Called before the stack guard is set up, which reads the limit.
void host_reserve_native_stack(uint64_t bytes);
