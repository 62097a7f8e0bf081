// The leak check of the sanitizer build. The program ends through _exit, which skips the
// sanitizer's own check at exit, so every way out runs it here first; a leak then ends the
// process with the sanitizer's report and its failure status instead of the one asked for.
#pragma once

#ifdef NORVO_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

inline void run_leak_check() {
#ifdef NORVO_SANITIZE
  __lsan_do_leak_check();
#endif
}
