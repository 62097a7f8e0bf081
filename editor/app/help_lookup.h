// Where lispedit's help file is found, and the Lisp word that Ctrl+F1 looks up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

constexpr const char* kHelpFileName = "LISPHELP.HLP";

// The help file's path: LISPHELP.HLP in the current directory (the name in any case), then
// beside the program, then in share/lispedit beside the program's bin directory, then in
// `dataDir`. Empty when none of them holds a readable file.
std::string findHelpFile(const std::string& currentDir, const std::string& programDir,
                         const std::string& dataDir);

// The Lisp word around position `pos` of a text of `size` bytes read through `at`: the run of
// characters that are not blanks, parentheses, quotes, commas or semicolons; "" when there is
// none at or just before `pos`. At most 255 bytes.
std::string lispWordAt(const std::function<char(size_t)>& at, size_t size, size_t pos);
