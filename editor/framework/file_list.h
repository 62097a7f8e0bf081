// Reading a directory for the file dialog: the entries that match a mask (case-insensitively),
// directories with "..", sorted; and the information line of an entry.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct TFileEntry {
  std::string name;  // as on disk; a directory's without the trailing "/"
  bool directory = false;
  uint64_t size = 0;
  std::time_t modified = 0;
};

// The most entries a file list takes; a directory with more shows the first ones and the
// "too many files" message.
constexpr size_t kMaxFileEntries = 16000;

struct TDirectoryListing {
  std::vector<TFileEntry> entries;  // matching files, then "..", then directories
  bool ok = true;                   // false when the directory cannot be read
  bool truncated = false;
};

// Files whose name matches `mask`, then ".." (except at the root), then every subdirectory.
// Names starting with "." are left out unless the mask starts with ".".
TDirectoryListing readDirectory(const std::string& dir, const std::string& mask,
                                size_t limit = kMaxFileEntries);

// " %-12s %-9d %3s %2d, %4d  %2d:%02d%cm": name, size (or "Каталог"), month, day, year, hour
// on the 12-hour clock, minutes, 'a' or 'p'; the time in the local zone.
std::string fileInfoLine(const TFileEntry& e);

// A mask or name has wildcards.
bool hasWildcards(const std::string& s);
// The absolute, normalised form of `path` against `base`.
std::string expandPath(const std::string& path, const std::string& base);
