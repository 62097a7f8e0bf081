// The loader behind LOAD, "init.lsp" and the command-line files.
#pragma once

// Reads and evaluates every expression of a file; false when it cannot be opened or an error
// ended the load.
bool load_file(const char* name, bool verbose, bool print);
