// The loader: reads and evaluates every expression of a source file.
#pragma once

#include <cstddef>

// Loads the file name, with ".lsp" appended when the name has no extension. verbose writes the
// line "; loading "name"" first; print writes the value of each expression. An error offered
// to an ERRSET while loading (*BREAKENABLE* NIL) is reported and ends the load. True when the
// whole file was read and evaluated; false when it cannot be opened (silently) or an error
// ended the load.
bool load_file(const char* name, bool verbose, bool print);
// The same for a name of length bytes: a name with a zero byte inside is refused, not cut.
bool load_file(const char* name, size_t length, bool verbose, bool print);
