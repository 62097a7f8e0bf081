// The image benchmark: SAVE and RESTORE of a workspace of about a million live nodes, beside
// the time the disk takes to write (with a flush to the device) and read the same bytes.
//
//   image_bench WORKSPACE.lsp [RUNS]
// loads the file into a fresh workspace, then saves and restores it RUNS times (default 5) in
// the current directory and prints the medians.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "eval/context.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "memory/image.h"
#include "streams/load.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long file_size(const char* name) {
  FILE* f = fopen(name, "rb");
  if (!f) return -1;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fclose(f);
  return n;
}

// Writing and reading the same number of bytes without any work: the disk's share.
double raw_write(const char* name, long bytes) {
  std::vector<char> block(1 << 20, 'x');
  auto start = std::chrono::steady_clock::now();
  FILE* f = fopen(name, "wb");
  for (long done = 0; done < bytes; done += static_cast<long>(block.size()))
    fwrite(block.data(), 1, std::min<long>(bytes - done, static_cast<long>(block.size())), f);
  fflush(f);
  fsync(fileno(f));
  fclose(f);
  return seconds_since(start);
}

double raw_read(const char* name) {
  std::vector<char> block(1 << 20);
  auto start = std::chrono::steady_clock::now();
  FILE* f = fopen(name, "rb");
  while (fread(block.data(), 1, block.size(), f) > 0) {
  }
  fclose(f);
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: image_bench WORKSPACE.lsp [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 5;
  init_interpreter();
  static ContextFrame top;
  begin_context(&top, CTX_TOP_LEVEL, s_T);
  if (RESUME_POINT(top)) {
    fprintf(stderr, "image_bench: the workspace could not be built\n");
    return 1;
  }
  build_fresh_workspace();
  if (!load_file(argv[1], false, false)) {
    fprintf(stderr, "image_bench: cannot load %s\n", argv[1]);
    return 1;
  }
  collect_garbage();
  int32_t live = node_count - free_count;
  std::vector<double> collections;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    collect_garbage();
    collections.push_back(seconds_since(start));
  }
  const char* name = "image-bench.wks";
  std::vector<double> saves, restores, writes, reads;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!save_workspace(name)) return 1;
    saves.push_back(seconds_since(start));
    start = std::chrono::steady_clock::now();
    if (restore_image_file(name).status != ImageOutcome::RESTORED) return 1;
    restores.push_back(seconds_since(start));
    begin_context(&top, CTX_TOP_LEVEL, s_T);  // the restore empties the context stack
  }
  long bytes = file_size(name);
  for (int i = 0; i < runs; ++i) {
    writes.push_back(raw_write("image-bench.raw", bytes));
    reads.push_back(raw_read("image-bench.raw"));
  }
  unlink(name);
  unlink("image-bench.raw");
  double mb = static_cast<double>(bytes) / 1e6;
  printf("live nodes %d, image %.1f MB, median of %d runs\n", live, mb, runs);
  printf("  one collection of this heap, which each of them runs: %.1f ms\n",
         1e3 * median(collections));
  printf("  SAVE    %7.1f ms  %6.0f MB/s   (write and flush of the same bytes: %6.1f ms)\n",
         1e3 * median(saves), mb / median(saves), 1e3 * median(writes));
  printf("  RESTORE %7.1f ms  %6.0f MB/s   (read of the same bytes, cached:   %6.1f ms)\n",
         1e3 * median(restores), mb / median(restores), 1e3 * median(reads));
  return 0;
}
