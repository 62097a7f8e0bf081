// Loading a file as bytes, and saving bytes so that no failure loses the file: the text goes to
// a temporary file in the same directory first, then the old file becomes the backup and the
// new one is renamed into place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TLoadStatus { ok, missing, error };

struct TLoadResult {
  TLoadStatus status = TLoadStatus::error;
  int error = 0;            // errno of the failure
  std::vector<char> bytes;  // the file's bytes exactly, with spare room for a gap after them
};

// A missing file (or a symbolic link to one) is `missing`: the editor makes a new empty text of
// that name. A directory or unreadable file is `error`.
TLoadResult load_file_bytes(const std::string& path);

enum class TSaveStatus { ok, create_error, write_error };

// The steps of a save, for tests that make one of them fail.
enum class TSaveStep {
  create_temp,
  set_mode,
  write,
  flush,
  close,
  link_backup,
  copy_backup,
  replace,
  rename_backup
};
using TSaveFault = std::function<bool(TSaveStep)>;  // true: the step fails with EIO

// The backup's name: the file's name with its extension (the part after the last dot of the
// name, not of a directory) replaced by ".BAK", or ".BAK" appended when it has none.
std::string backup_name(const std::string& path);

// Writes the bytes of `first` then `second` to path. A symbolic link is followed (to any depth)
// and its target is written; the target's permission bits (and owner, where allowed) are kept.
// With `backup`, an existing file is kept under backup_name() of the target, unless the target
// is itself that name. On any failure the file and its backup are left as they were and no
// temporary file stays behind: create_error when the temporary file cannot be made, write_error
// for every later step.
TSaveStatus save_file_bytes(const std::string& path, std::string_view first,
                            std::string_view second, bool backup,
                            const TSaveFault& fault = nullptr);
