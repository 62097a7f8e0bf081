// help_compiler -o OUTPUT SOURCE...: builds a help file from its text sources.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help_compiler.h"

// Gathers the sources named on the command line, in argument order, passes them to compile_help in
// one call, and writes the resulting bytes to the -o path. It exits with 2 for a bad command line
// and with 1 for an unreadable source, a compile error or a failed write.
int main(int argc, char** argv) {
  std::string output;
  std::vector<THelpSource> sources;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
      continue;
    }
    std::ifstream in(arg, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read\n", arg.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({arg, text.str()});
  }
  if (output.empty() || sources.empty()) {
    std::fprintf(stderr, "usage: help_compiler -o OUTPUT SOURCE...\n");
    return 2;
  }
  THelpCompileResult result = compile_help(sources);
  for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!result.errors.empty()) return 1;
  // Written under a temporary name and renamed at the end, so a failed write leaves an earlier
  // output as it was.
  std::string temp = output + ".tmp";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(result.bytes.data()),
            static_cast<std::streamsize>(result.bytes.size()));
  out.close();
  if (!out || std::rename(temp.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write\n", output.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
