// File loading and the safe save.
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Loads a file whole, and saves one by building the new version beside it and renaming it into
// place. SaveRun::run carries a save: it resolves links, fills, syncs and closes a temporary file,
// sets the old file aside under a second temporary name when a backup is wanted, and only then
// renames the new file over the old and the old one to its backup name. The open descriptor and
// the two temporary names are members, so the destructor can clear up whichever step failed.
std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& dir, const std::string& base) {
  // The root needs its own case, or the result would start with two slashes.
  return dir == "/" ? "/" + base : dir + "/" + base;
}

// Follows symbolic links (relative ones against the link's directory) to the file that is
// really written. A loop or an unreadable link stops the walk where it is.
std::string resolve_links(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    // A name that does not exist is returned as it is, so saving through a link to a missing file
    // creates the file the link points to.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return path;
    // readlink does not end its result with a null, so the length must come from n.
    std::string target(buf, static_cast<size_t>(n));
    // A relative target counts from the link's own directory: "../c" found at "/a/b/l" becomes
    // "/a/b/../c".
    path = target[0] == '/' ? target : join(dir_of(path), target);
  }
  return path;
}

// One write may take only part of the bytes, so the loop drops what was taken and goes on; a call
// interrupted by a signal is repeated.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t default_mode() {
  // umask can be read only by setting it, so the old value is put back at once.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A fresh name in dir for a file that is about to exist: ".NAME.XXXXXX".
int make_temp(const std::string& dir, const std::string& base, std::string& name) {
  std::string pattern = join(dir, "." + base + ".XXXXXX");
  // mkstemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
  // null.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd >= 0) name = buf.data();
  return fd;
}

// Copies the file `from` into the new file `fd` (used for the backup where hard links are not
// available).
bool copy_into(const std::string& from, int fd) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  char buf[1 << 16];
  bool ok = true;
  while (true) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!write_all(fd, std::string_view(buf, static_cast<size_t>(n)))) {
      ok = false;
      break;
    }
  }
  close(in);
  return ok && fsync(fd) == 0;
}

// One save attempt. A member name that is not empty is a file the destructor will unlink, so each
// name is cleared once its file has been renamed into place.
class SaveRun {
 public:
  explicit SaveRun(const TSaveFault& fault) : fault_(fault) {}
  ~SaveRun() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
    if (!backup_temp_.empty()) unlink(backup_temp_.c_str());
  }

  // True when a test asks this step to fail; it is asked before the step is taken.
  bool fails(TSaveStep which) {
    if (!fault_ || !fault_(which)) return false;
    errno = EIO;
    return true;
  }

  TSaveStatus run(const std::string& path, std::string_view first, std::string_view second,
                  bool backup) {
    std::string target = resolve_links(path);
    std::string dir = dir_of(target), base = base_of(target);
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    // A rename would put a plain file in the place of a device, pipe or directory entry, so only a
    // regular file is replaced.
    if (exists && !S_ISREG(st.st_mode)) return TSaveStatus::create_error;

    if (fails(TSaveStep::create_temp)) return TSaveStatus::create_error;
    // The temporary file is made in the target's own directory because rename cannot cross file
    // systems.
    fd_ = make_temp(dir, base, temp_);
    if (fd_ < 0) return TSaveStatus::create_error;
    // mkstemp creates the file for its owner alone, so the mode has to be set in either case.
    mode_t mode = exists ? (st.st_mode & 07777) : default_mode();
    if (fails(TSaveStep::set_mode) || fchmod(fd_, mode) != 0) return TSaveStatus::create_error;
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
      [[maybe_unused]] int ignored = fchown(fd_, st.st_uid, st.st_gid);  // where allowed
    }
    if (fails(TSaveStep::write) || !write_all(fd_, first) || !write_all(fd_, second)) {
      return TSaveStatus::write_error;
    }
    // The data must reach the disk before the rename, or a crash could leave the file's name on
    // incomplete contents.
    if (fails(TSaveStep::flush) || fsync(fd_) != 0) return TSaveStatus::write_error;
    int fd = fd_;
    // Forgotten before the close, so the destructor does not close the same number again.
    fd_ = -1;
    if (close(fd) != 0 || fails(TSaveStep::close)) return TSaveStatus::write_error;

    std::string backup_path = join(dir, base_of(backup_name(target)));
    bool keep_backup = backup && exists && backup_path != target;
    // Must come before the replace, while target still names the old file.
    if (keep_backup && !make_backup_temp(target, dir, base_of(backup_path))) {
      return TSaveStatus::write_error;
    }
    if (fails(TSaveStep::replace) || rename(temp_.c_str(), target.c_str()) != 0) {
      return TSaveStatus::write_error;
    }
    temp_.clear();
    if (keep_backup) {
      // An earlier backup is overwritten only here, once the new file is in place, so a failure
      // before this leaves it alone.
      if (fails(TSaveStep::rename_backup) ||
          rename(backup_temp_.c_str(), backup_path.c_str()) != 0) {
        // The backup's temporary name still holds the old file: put it back under its name.
        if (rename(backup_temp_.c_str(), target.c_str()) == 0) backup_temp_.clear();
        return TSaveStatus::write_error;
      }
      backup_temp_.clear();
    }
    sync_dir(dir);
    return TSaveStatus::ok;
  }

 private:
  // The old file under a temporary name beside the backup: a hard link where the file system
  // has them, otherwise a copy.
  bool make_backup_temp(const std::string& target, const std::string& dir,
                        const std::string& backup_base) {
    int fd = make_temp(dir, backup_base, backup_temp_);
    if (fd < 0) return false;
    close(fd);
    // link refuses a name that exists, so the file that mkstemp made only to find a free name goes
    // first.
    unlink(backup_temp_.c_str());
    if (!fails(TSaveStep::link_backup) && link(target.c_str(), backup_temp_.c_str()) == 0) {
      return true;
    }
    if (fails(TSaveStep::copy_backup)) return false;
    fd = open(backup_temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // The name may now belong to a file this run did not create, so the destructor must not
      // unlink it.
      backup_temp_.clear();
      return false;
    }
    struct stat st;
    bool ok = stat(target.c_str(), &st) == 0 && fchmod(fd, st.st_mode & 07777) == 0 &&
              copy_into(target, fd);
    return close(fd) == 0 && ok;
  }

  static void sync_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Syncing a file covers its contents; the renames are entries of the directory, which needs a
    // sync of its own.
    fsync(fd);  // best effort: the data itself is already on disk
    close(fd);
  }

  const TSaveFault& fault_;
  int fd_ = -1;
  std::string temp_;
  std::string backup_temp_;
};

}  // namespace

std::string backup_name(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot in a directory name or at the start of the file name begins no extension: "/a.d/file"
  // and ".profile" get ".BAK" appended, while "a.txt" becomes "a.BAK".
  if (dot == std::string::npos || dot <= name_start) return path + ".BAK";
  return path.substr(0, dot) + ".BAK";
}

TLoadResult load_file_bytes(const std::string& path) {
  TLoadResult result;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    result.status = errno == ENOENT ? TLoadStatus::missing : TLoadStatus::error;
    return result;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    result.error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    return result;
  }
  // Only a regular file has a size worth trusting as a hint; anything else is read until read
  // returns 0.
  size_t expected = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  std::vector<char>& bytes = result.bytes;
  try {
    bytes.reserve(expected + expected / 16 + 4096);
    size_t used = 0;
    while (true) {
      // The extra byte leaves room for the read that finds the end. A file of 1000000 bytes
      // reserves 1066596, is read into 1000001, and the growth to 1065536 for that last read still
      // fits without a reallocation.
      if (bytes.size() - used < 65536) bytes.resize(std::max(used + 65536, expected + 1));
      ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.error = errno;
        close(fd);
        bytes.clear();
        return result;
      }
      if (n == 0) break;
      used += static_cast<size_t>(n);
    }
    bytes.resize(used);
  } catch (const std::bad_alloc&) {
    result.error = ENOMEM;
    close(fd);
    bytes = {};
    return result;
  }
  close(fd);
  result.status = TLoadStatus::ok;
  return result;
}

TSaveStatus save_file_bytes(const std::string& path, std::string_view first,
                            std::string_view second, bool backup, const TSaveFault& fault) {
  SaveRun run(fault);
  return run.run(path, first, second, backup);
}
