// Directory reading, masks and the file information line.
#include "file_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "text.h"

namespace fs = std::filesystem;

namespace {
// Builds the rows of a file list and the text that describes one of them. readDirectory collects
// the names that pass the mask, sorts files and directories apart and joins them into one listing,
// taking each timestamp from modifiedTime; fileInfoLine turns a single entry into padded text. A
// time or size that cannot be read is left as 0, and the entry stays in the list.
std::time_t modifiedTime(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
}
}  // namespace

bool hasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A relative path is joined to base first, then ".." parts are folded as text, without looking at
// the disk: "../b" against "/home/a" gives "/home/b". A final slash is dropped, except when the
// path is "/" itself.
std::string expandPath(const std::string& path, const std::string& base) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(base) / p;
  std::string out = p.lexically_normal().string();
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

TDirectoryListing readDirectory(const std::string& dir, const std::string& mask, size_t limit) {
  TDirectoryListing out;
  std::u32string pattern = toU32(mask.empty() ? "*" : mask);
  bool showHidden = !mask.empty() && mask[0] == '.';
  std::vector<TFileEntry> files, dirs;
  std::error_code ec;
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    out.ok = false;
    return out;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (files.size() + dirs.size() >= limit) {
      out.truncated = true;
      break;
    }
    TFileEntry e;
    e.name = it->path().filename().string();
    std::error_code e2;
    e.directory = it->is_directory(e2);
    bool hidden = !e.name.empty() && e.name[0] == '.';
    if (e.directory) {
      if (hidden && !showHidden) continue;
    } else {
      if ((hidden && !showHidden) || !wildcardMatch(pattern, toU32(e.name))) continue;
      e.size = it->file_size(e2);
      if (e2) e.size = 0;
    }
    e.modified = modifiedTime(it->path());
    (e.directory ? dirs : files).push_back(std::move(e));
  }
  // Names that fold to the same text are ordered by their raw bytes, so the result does not depend
  // on the order of the disk.
  auto byName = [](const TFileEntry& a, const TFileEntry& b) {
    std::u32string x = toU32(a.name), y = toU32(b.name);
    for (auto& c : x) c = foldCase(c);
    for (auto& c : y) c = foldCase(c);
    return x != y ? x < y : a.name < b.name;
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(dirs.begin(), dirs.end(), byName);
  out.entries = std::move(files);
  // "/" equals its own root_path and gets no ".." row; a relative dir such as "src" has an empty
  // root_path and does get one.
  if (fs::path(dir).lexically_normal() != fs::path(dir).lexically_normal().root_path()) {
    TFileEntry up;
    up.name = "..";
    up.directory = true;
    up.modified = modifiedTime(fs::path(dir) / "..");
    out.entries.push_back(up);
  }
  for (auto& d : dirs) out.entries.push_back(std::move(d));
  return out;
}

std::string fileInfoLine(const TFileEntry& e) {
  static const char* months[12] = {"Янв", "Фев", "Мар", "Апр", "Май", "Июн",
                                   "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};
  std::tm tm{};
  localtime_r(&e.modified, &tm);
  // The name and size columns are padded by display width, so Cyrillic names line up.
  std::string out = " ";
  // "Каталог" is 14 bytes but 7 cells, so in the 9-wide column it gets 2 blanks plus the
  // separating one. Longer text is not cut and pushes the rest right.
  auto padded = [&out](const std::string& s, int w) {
    out += s;
    int n = textWidth(s);
    if (n < w) out.append(static_cast<size_t>(w - n), ' ');
    out += ' ';
  };
  std::string size = e.directory ? "Каталог" : std::to_string(e.size);
  // Hours 0 and 12 both show as 12: 00:05 becomes 12:05am, 13:05 becomes 1:05pm.
  int hour = tm.tm_hour % 12;
  if (hour == 0) hour = 12;
  char tail[64];
  std::snprintf(tail, sizeof tail, " %2d, %4d  %2d:%02d%cm", tm.tm_mday, tm.tm_year + 1900, hour,
                tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
  padded(e.name, 12);
  padded(size, 9);
  out += months[tm.tm_mon % 12];
  out += tail;
  return out;
}
