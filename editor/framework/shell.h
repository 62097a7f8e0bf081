// Running the user's shell in the foreground, for the "shell" command.
#pragma once

#include <string>

// Prints `message` and a newline, runs $SHELL (or /bin/sh) and waits for it; returns its exit
// status, or -1 when it could not be started.
int runUserShell(const std::string& message);
