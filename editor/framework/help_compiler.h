// The help compiler: readable help sources (help_source_format.md) in, a help file out.
#pragma once

#include <string>
#include <vector>

struct THelpSource {
  std::string name;  // for messages
  std::string text;
};

struct THelpCompileResult {
  std::vector<unsigned char> bytes;  // the help file; empty when there were errors
  std::vector<std::string> errors;   // "name:line: message"
};

THelpCompileResult compile_help(const std::vector<THelpSource>& sources);
