// Finding the help file and the word under the cursor.
#include "app/help_lookup.h"

#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool readable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && access(p.c_str(), R_OK) == 0;
}

// The entry of `dir` whose name is LISPHELP.HLP in any case (the exact name first).
std::string inDirectory(const std::string& dir) {
  if (dir.empty()) return {};
  fs::path exact = fs::path(dir) / kHelpFileName;
  if (readable(exact)) return exact.string();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), kHelpFileName) == 0 && readable(it->path()))
      return it->path().string();
  }
  return {};
}

bool wordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= ' ' || u == 0x7F) return false;
  switch (c) {
    case '(':
    case ')':
    case '\'':
    case '`':
    case ',':
    case '"':
    case ';':
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string findHelpFile(const std::string& currentDir, const std::string& programDir,
                         const std::string& dataDir) {
  std::string found = inDirectory(currentDir);
  if (found.empty()) found = inDirectory(programDir);
  if (found.empty() && !programDir.empty())
    found = inDirectory((fs::path(programDir).parent_path() / "share" / "lispedit").string());
  if (found.empty()) found = inDirectory(dataDir);
  return found;
}

std::string lispWordAt(const std::function<char(size_t)>& at, size_t size, size_t pos) {
  if (pos > size) pos = size;
  // The cursor just after a word (at its end, or on a blank after it) still names it.
  if ((pos == size || !wordChar(at(pos))) && pos > 0 && wordChar(at(pos - 1))) --pos;
  if (pos >= size || !wordChar(at(pos))) return {};
  size_t start = pos, end = pos;
  while (start > 0 && pos - start < 255 && wordChar(at(start - 1))) --start;
  while (end < size && end - start < 255 && wordChar(at(end))) ++end;
  std::string word;
  for (size_t i = start; i < end; ++i) word += at(i);
  return word;
}
