// The command line of lispedit.
#include "app/command_line.h"

#include <filesystem>

// Sorts the arguments into an action and a list of files, then turns a file argument into a dialog
// mask or a full path; the other functions return fixed texts. Nothing here prints or opens a
// file, so the caller acts on the results. The first help, version or unknown option ends the
// parse, and later arguments are not looked at.
TCommandLine parseCommandLine(const std::vector<std::string>& args) {
  TCommandLine cl;
  bool options = true;
  for (const std::string& a : args) {
    if (options && a == "--") {
      // Only the first "--" is dropped; a second one becomes a file name.
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      cl.action = TCommandLine::help;
      return cl;
    } else if (options && (a == "--version" || a == "-V")) {
      cl.action = TCommandLine::version;
      return cl;
    } else if (options && a.size() > 1 && a[0] == '-') {
      // A lone "-" fails the size test and is taken as a file.
      cl.action = TCommandLine::bad_option;
      cl.message = "unknown option " + a + " (try lispedit --help)";
      return cl;
    } else {
      cl.files.push_back(a);
    }
  }
  return cl;
}

TOpenRequest openRequest(const std::string& arg, const std::string& currentDir) {
  TOpenRequest r;
  r.name = arg;
  if (!r.name.empty() && r.name.back() == '/') r.name += "*.lsp";
  if (r.name.find_first_of("?*") != std::string::npos) {
    r.dialog = true;
    return r;
  }
  std::filesystem::path p(r.name);
  if (p.is_relative()) p = std::filesystem::path(currentDir) / p;
  // Works on the text alone, so the file need not exist: "../a.lsp" against "/home/u" gives
  // "/home/a.lsp".
  r.name = p.lexically_normal().string();
  return r;
}

std::string helpText() {
  return "Usage: lispedit [FILE | MASK | DIRECTORY/]...\n"
         "       lispedit --help | --version\n"
         "\n"
         "A full-screen editor for Lisp files with a Russian interface; it checks brackets,\n"
         "inserts templates on Alt+letter, shows help on F1 and runs norvo on the file in\n"
         "the active window with Ctrl+F9 (Alt+F5 shows norvo's last screen).\n"
         "\n"
         "Each FILE opens in a window (a missing one as a new text); a MASK with ? or *\n"
         "opens the file dialog with it; DIRECTORY/ opens the dialog with DIRECTORY/*.lsp.\n"
         "Without arguments the about box is shown.\n"
         "\n"
         "  -h, --help     show this text and exit\n"
         "  -V, --version  show the version and exit\n"
         "  --             the arguments after it are files, even when they start with -\n"
         "\n"
         "norvo is looked for beside lispedit, then on PATH. See lispedit(1).\n";
}

std::string versionText() { return "lispedit 1.1\n"; }

std::string startUpLine() {
  return "Текстовый Редактор Лиспа Версия 1.1, 1996 г. автор: команда norvo";
}
