// Whole-file reading, and writing a file through a temporary file in the same directory that
// is renamed into place, so that a failed write never destroys the previous version.
#pragma once

#include <cstddef>
#include <cstdio>

// A file being written in place of name. file is null when nothing is pending.
struct ReplacementFile {
  FILE* file = nullptr;
  char* temp_name = nullptr;   // malloc'd
  char* final_name = nullptr;  // malloc'd
};

// Creates the temporary file beside name. False, with nothing created, when the directory
// refuses it or name exists and may not be written.
bool begin_replacement(ReplacementFile* r, const char* name);
// Flushes the data to the disk and renames the temporary file over name; false (temporary file
// removed, name untouched) when any step fails. The mode of an existing name is kept.
bool commit_replacement(ReplacementFile* r);
// Closes and removes the temporary file; nothing happens when nothing is pending.
void abandon_replacement(ReplacementFile* r);

// Reads the whole file into a block from malloc (*data, *size). False when the file cannot be
// opened or read.
bool read_whole_file(const char* name, unsigned char** data, size_t* size);
