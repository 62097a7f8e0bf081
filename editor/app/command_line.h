// lispedit's command line: --help and --version, and what each file argument opens.
#pragma once

#include <string>
#include <vector>

struct TCommandLine {
  enum Action { run, help, version, bad_option } action = run;
  std::vector<std::string> files;  // the arguments to open, in order
  std::string message;             // the message for an unknown option
};

// Reads the arguments after the program name. "--" ends the options, so a file may start
// with "-".
TCommandLine parseCommandLine(const std::vector<std::string>& args);

// What one argument opens: the file dialog with a mask (it holds "?" or "*"; a trailing "/"
// first gains "*.lsp"), or a window on the full path (relative names against `currentDir`).
struct TOpenRequest {
  bool dialog = false;
  std::string name;  // the mask, or the full path
};
TOpenRequest openRequest(const std::string& arg, const std::string& currentDir);

// The texts of --help and --version.
std::string helpText();
std::string versionText();
// The line written to standard output at start.
std::string startUpLine();
