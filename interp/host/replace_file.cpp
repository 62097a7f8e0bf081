// Whole-file reading and the write-to-a-temporary-then-rename replacement of a file.
#include "host/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

char* copy_text(const char* text) {
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

bool begin_at(ReplacementFile* r, const char* name);

// What the symbolic link name points to, as a path from the current directory; malloc'd.
char* link_target(const char* name) {
  char target[4096];
  ssize_t n = readlink(name, target, sizeof target - 1);
  if (n <= 0) return nullptr;
  target[n] = 0;
  const char* slash = strrchr(name, '/');
  size_t dir = target[0] == '/' || !slash ? 0 : static_cast<size_t>(slash - name + 1);
  char* path = static_cast<char*>(malloc(dir + static_cast<size_t>(n) + 1));
  if (!path) return nullptr;
  memcpy(path, name, dir);
  memcpy(path + dir, target, static_cast<size_t>(n) + 1);
  return path;
}

void clear(ReplacementFile* r) {
  free(r->temp_name);
  free(r->final_name);
  r->file = nullptr;
  r->temp_name = r->final_name = nullptr;
}

}  // namespace

bool begin_replacement(ReplacementFile* r, const char* name) {
  clear(r);
  // A symbolic link is kept: the file it names is the one replaced.
  char* resolved = nullptr;
  struct stat link;
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    resolved = realpath(name, nullptr);
    if (!resolved) resolved = link_target(name);  // a link to a file not made yet
    if (resolved) name = resolved;
  }
  bool begun = begin_at(r, name);
  free(resolved);
  return begun;
}

namespace {

bool begin_at(ReplacementFile* r, const char* name) {
  struct stat existing;
  bool exists = stat(name, &existing) == 0;
  if (exists && (S_ISDIR(existing.st_mode) || access(name, W_OK) != 0)) return false;
  size_t n = strlen(name);
  char* temp = static_cast<char*>(malloc(n + 8));
  if (!temp) return false;
  memcpy(temp, name, n);
  memcpy(temp + n, ".XXXXXX", 8);
  int fd = mkstemp(temp);
  if (fd < 0) {
    free(temp);
    return false;
  }
  // mkstemp makes the file private; give it the mode a new file or the old one would have.
  mode_t mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  r->file = fdopen(fd, "wb");
  r->final_name = copy_text(name);
  if (!r->file || !r->final_name) {
    if (r->file)
      fclose(r->file);
    else
      close(fd);
    unlink(temp);
    free(temp);
    clear(r);
    return false;
  }
  r->temp_name = temp;
  return true;
}

}  // namespace

bool commit_replacement(ReplacementFile* r) {
  if (!r->file) return false;
  bool ok = fflush(r->file) == 0 && !ferror(r->file) && fsync(fileno(r->file)) == 0;
  ok = fclose(r->file) == 0 && ok;
  r->file = nullptr;
  ok = ok && rename(r->temp_name, r->final_name) == 0;
  if (!ok) unlink(r->temp_name);
  clear(r);
  return ok;
}

void abandon_replacement(ReplacementFile* r) {
  if (!r->file) return;
  fclose(r->file);
  unlink(r->temp_name);
  clear(r);
}

bool read_whole_file(const char* name, unsigned char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  size_t capacity = static_cast<size_t>(info.st_size) + 1;  // one more to see the end
  unsigned char* buffer = static_cast<unsigned char*>(malloc(capacity));
  size_t used = 0;
  for (;;) {
    if (!buffer) {
      close(fd);
      return false;
    }
    if (used == capacity) {  // the file grew while being read
      capacity *= 2;
      unsigned char* bigger = static_cast<unsigned char*>(realloc(buffer, capacity));
      if (!bigger) free(buffer);
      buffer = bigger;
      continue;
    }
    ssize_t got = read(fd, buffer + used, capacity - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      free(buffer);
      close(fd);
      return false;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  close(fd);
  *data = buffer;
  *size = used;
  return true;
}
