// Starting norvo from the editor: the argument made from the window's title, where the program
// is found, the start itself (in the foreground of the terminal, waited for), and the message
// for a start that failed.
#pragma once

#include <string>
#include <vector>

// The window title as the interpreter's argument: every backslash before the first "." (other
// than one in the last position) turned into "/".
std::string interpreterArgument(const std::string& title);

// The interpreter's full path: "norvo" in `programDir` when it is an executable file there,
// otherwise the first executable "norvo" on `path` (a colon-separated list, as PATH). Empty
// when there is none; `error` then holds the reason (an errno value).
std::string findInterpreter(const std::string& programDir, const std::string& path, int& error);

// Starts `program` with `args` in the foreground, with the cursor put at the start of the
// bottom row of a screen `rows` high first, and waits for it. Returns 0 when it started (its
// own exit status is not looked at), otherwise the errno of the failed start.
int runProgram(const std::string& program, const std::vector<std::string>& args, int rows);

// The message for a failed start ("" for 0).
std::string startFailureMessage(int error);

// The directory of the running program (from /proc/self/exe), or "" when unknown.
std::string ownProgramDir();
