// Workspace image tests: the exact bytes of a reference image built node by node, its restore
// into segments of another size, and every truncation and single-byte change of it, each of
// which must be refused with the workspace untouched or restore to a heap that works.
#include "memory/image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eval/context.h"
#include "eval/eval.h"
#include "free_heap.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "memory/node.h"
#include "symbols/function_table.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A temporary directory on the real file system, removed with its files.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/norvo-image-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() {
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  std::string file(const char* name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }
  bool only(const std::vector<std::string>& expected) const {
    std::string command = "ls -A " + path_;
    FILE* p = popen(command.c_str(), "r");
    std::vector<std::string> seen;
    char line[256];
    while (p && fgets(line, sizeof line, p)) seen.push_back(path_ + "/" + strtok(line, "\n"));
    if (p) pclose(p);
    return seen == expected;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

Bytes read_file(const std::string& name) {
  Bytes data;
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return data;
  int c;
  while ((c = getc(f)) != EOF) data.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return data;
}

void write_file(const std::string& name, const Bytes& data) {
  FILE* f = fopen(name.c_str(), "wb");
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

// The reference heap, built node by node in two ordinary segments of 16 and 4 nodes, with free
// nodes before the first live one, between live ones and at the end:
//   640 free            648 (#\A . -1)        656 an object of class itself, one variable 7
//   641 *OBARRAY*       649 (651 . 652)       657 free
//   642 "*OBARRAY*"     650 the SUBR of CAR   658 #()
//   643 the table:      651 100000            659 free
//       #(646 648 658 656 NIL ... NIL), of the 199 elements that interning needs
//   644 free            652 (653 . 654)
//   645 (647 . 649)     653 closed file stream, pushed-back end of file
//   646 (641)           654 string queue (655 . 655)
//   647 2.5             655 (#\z)
// With a longer second segment the empty array moves to its last node but one, so that the
// node space is far larger than the nodes in it.
constexpr uint32_t SHORT_TAIL = 4;
constexpr uint32_t LONG_TAIL = 12000;
uint32_t array_ordinal(uint32_t tail) { return 656 + tail - 2; }

void build_reference_heap(uint32_t tail = SHORT_TAIL) {
  NodeSegment* a = new_node_segment(16);
  NodeSegment* b = new_node_segment(static_cast<int32_t>(tail));
  Node* n = a->nodes - 640;  // n[k] is the node of ordinal k in the first segment
  Node* m = b->nodes - 656;
  const uint32_t k = array_ordinal(tail);
  auto vector = [](Node* v, int type, std::vector<Node*> elements) {
    v->type = static_cast<uint8_t>(type);
    v->vec.size = static_cast<int32_t>(elements.size());
    v->vec.data = nullptr;
    if (!elements.empty()) {
      v->vec.data = static_cast<Node**>(calloc(elements.size(), sizeof(Node*)));
      memcpy(v->vec.data, elements.data(), elements.size() * sizeof(Node*));
    }
  };
  auto pair = [](Node* p, int type, Node* car, Node* cdr) {
    p->type = static_cast<uint8_t>(type);
    p->pair.car = car;
    p->pair.cdr = cdr;
  };
  vector(&n[641], SYMBOL, {&n[643], &n[650], &n[645], &n[642]});
  n[642].type = STRING;
  n[642].str.length = 10;
  n[642].str.bytes = static_cast<char*>(malloc(10));
  memcpy(n[642].str.bytes, "*OBARRAY*", 10);
  std::vector<Node*> buckets(OBARRAY_SIZE, NIL);
  buckets[0] = &n[646];
  buckets[1] = &n[648];
  buckets[2] = &m[k];
  buckets[3] = &m[656];
  vector(&n[643], ARRAY, buckets);
  pair(&n[645], CONS, &n[647], &n[649]);
  pair(&n[646], CONS, &n[641], NIL);
  n[647].type = FLONUM;
  n[647].float_value = 2.5;
  pair(&n[648], CONS, char_node('A'), small_fixnum(-1));
  pair(&n[649], CONS, &n[651], &n[652]);
  n[650].type = SUBR;
  n[650].subr.handler = function_table[44].handler;
  n[650].subr.slot = 44;
  n[651].type = FIXNUM;
  n[651].int_value = 100000;
  pair(&n[652], CONS, &n[653], &n[654]);
  n[653].type = FILE_STREAM;
  n[653].stream.file = nullptr;
  n[653].stream.saved_char = -1;
  pair(&n[654], UNNAMED_STREAM, &n[655], &n[655]);
  pair(&n[655], CONS, char_node('z'), NIL);
  vector(&m[656], OBJECT, {&m[656], small_fixnum(7)});
  vector(&m[k], ARRAY, {});
  obarray_symbol = &n[641];
}

void put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The bytes the reference heap must give, spelled out field by field.
Bytes reference_bytes(uint32_t tail = SHORT_TAIL) {
  Bytes b;
  const uint32_t k = array_ordinal(tail);
  auto offset = [](uint32_t ordinal) { return 2 + 2 * ordinal; };
  auto record = [&b](uint8_t type, std::vector<uint8_t> payload) {
    b.push_back(type);
    b.insert(b.end(), payload.begin(), payload.end());
  };
  auto pair = [&](uint8_t type, uint32_t car, uint32_t cdr) {
    b.push_back(type);
    put32(&b, car);
    put32(&b, cdr);
  };
  auto position = [&](uint32_t off) {
    b.push_back(0);
    put32(&b, off);
  };
  put32(&b, offset(641));
  for (int i = -128; i <= 255; ++i) {
    b.push_back(5);
    put32(&b, static_cast<uint32_t>(i));
    put32(&b, 0);
  }
  for (int c = 0; c < 256; ++c) record(12, {static_cast<uint8_t>(c), 0, 0, 0, 0, 0, 0, 0});
  position(offset(641));
  record(4, {4, 0, 0, 0, 0, 0, 0, 0});
  record(7, {10, 0, 0, 0, 0, 0, 0, 0});
  record(10, {OBARRAY_SIZE, 0, 0, 0, 0, 0, 0, 0});
  position(offset(645));
  pair(3, offset(647), offset(649));
  pair(3, offset(641), 0);
  record(6, {0, 0, 0, 0, 0, 0, 0x04, 0x40});  // 2.5
  pair(3, offset(384 + 'A'), offset(-1 + 128));
  pair(3, offset(651), offset(652));
  record(1, {0, 0, 0, 0, 44, 0, 0, 0});
  record(5, {0xA0, 0x86, 0x01, 0x00, 0, 0, 0, 0});  // 100000
  pair(3, offset(653), offset(654));
  record(9, {0, 0, 0, 0, 0xFF, 0xFF, 0, 0});
  pair(13, offset(655), offset(655));
  pair(3, offset(384 + 'z'), 0);
  record(8, {2, 0, 0, 0, 0, 0, 0, 0});
  position(offset(k));
  record(10, {0, 0, 0, 0, 0, 0, 0, 0});
  position(0);
  for (uint32_t e : {643u, 650u, 645u, 642u}) put32(&b, offset(e));
  for (const char* p = "*OBARRAY*"; *p; ++p) b.push_back(static_cast<uint8_t>(*p));
  b.push_back(0);
  for (uint32_t e : {646u, 648u, k, 656u}) put32(&b, offset(e));
  for (int i = 4; i < OBARRAY_SIZE; ++i) put32(&b, 0);
  for (uint32_t e : {656u, 7u + 128u}) put32(&b, offset(e));
  return b;
}

class Image : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory();
    init_evaluator();
    build_reference_heap();
  }
  void TearDown() override {
    free_whole_heap();
    node_segment_size = DEFAULT_SEGMENT_SIZE;
  }
};

TEST_F(Image, SavedBytesAreTheFormatFieldByField) {
  TempDir dir;
  std::string name = dir.file("reference.wks");
  ASSERT_TRUE(save_workspace(name.c_str()));
  EXPECT_EQ(read_file(name), reference_bytes());
  EXPECT_TRUE(dir.only({name}));  // the temporary file is gone
}

// The node of ordinal k in the current heap.
Node* node_of(uint32_t k) {
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (k < static_cast<uint32_t>(seg->count)) return &seg->nodes[k];
    k -= static_cast<uint32_t>(seg->count);
  }
  return nullptr;
}

TEST_F(Image, RestoreKeepsTheNodeOrderInSegmentsOfTheCurrentSize) {
  TempDir dir;
  std::string name = dir.file("reference.wks");
  write_file(name, reference_bytes());
  node_segment_size = 5;
  ImageOutcome out = restore_image_file(name.c_str());
  ASSERT_EQ(out.status, ImageOutcome::RESTORED) << out.reason;
  // 640..659 need four segments of 5; the set-up's reserve adds more behind them.
  NodeSegment* seg = segment_list->next->next;
  for (int i = 0; i < 4; ++i, seg = seg->next) ASSERT_EQ(seg->count, 5);
  EXPECT_EQ(obarray_symbol, node_of(641));
  EXPECT_EQ(obarray_symbol, &segment_list->next->next->nodes[1]);
  EXPECT_EQ(sym_name_string(obarray_symbol), node_of(642));
  EXPECT_STREQ(sym_name(obarray_symbol), "*OBARRAY*");
  Node* table = sym_value(obarray_symbol);
  ASSERT_EQ(table, node_of(643));
  ASSERT_EQ(vec_size(table), OBARRAY_SIZE);  // its buckets now hold the system symbols too
  EXPECT_EQ(vec_size(node_of(658)), 0);
  EXPECT_EQ(node_of(658)->vec.data, nullptr);
  Node* plist = sym_plist(obarray_symbol);
  EXPECT_EQ(floval(car(plist)), 2.5);
  EXPECT_EQ(sym_function(obarray_symbol)->subr.handler, function_table[44].handler);
  Node* rest = cdr(plist);
  EXPECT_EQ(fixval(car(rest)), 100000);
  Node* file = car(cdr(rest));
  EXPECT_EQ(file->stream.file, nullptr);
  EXPECT_EQ(file->stream.saved_char, -1);
  Node* queue = cdr(cdr(rest));
  EXPECT_EQ(car(queue), node_of(655));
  EXPECT_EQ(car(car(queue)), char_node('z'));
  Node* object = node_of(656);
  ASSERT_EQ(object->type, OBJECT);
  EXPECT_EQ(vec_ref(object, 0), object);
  EXPECT_EQ(vec_ref(object, 1), small_fixnum(7));
  EXPECT_EQ(car(node_of(648)), char_node('A'));
  EXPECT_EQ(cdr(node_of(648)), small_fixnum(-1));
  // The workspace around it is set up again.
  EXPECT_EQ(gc_count, 1);
  EXPECT_EQ(sym_value(s_DEBUG_IO), sym_value(s_ERROR_OUTPUT));
  EXPECT_EQ(sym_value(s_T), s_T);
  EXPECT_EQ(unbound_marker, s_UNBOUND);
}

// The state a refused restore must leave as it was.
struct Snapshot {
  NodeSegment* segments;
  Node* obarray;
  int32_t nodes;
  int32_t free;
  int64_t bytes;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot() {
  return {segment_list, obarray_symbol, node_count, free_count, bytes_allocated};
}

// Every pointer held by a node that is not free names a node that is not free, in a segment.
bool heap_is_sound() {
  std::vector<std::pair<Node*, Node*>> spans;
  for (NodeSegment* seg = segment_list; seg; seg = seg->next)
    spans.push_back({seg->nodes, seg->nodes + seg->count});
  auto live = [&spans](Node* p) {
    if (!p) return true;
    for (auto [begin, end] : spans)
      if (p >= begin && p < end) return p->type != FREE_NODE;
    return false;
  };
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    for (int32_t i = 0; i < seg->count; ++i) {
      Node* n = &seg->nodes[i];
      if (n->type == CONS || n->type == UNNAMED_STREAM) {
        if (!live(n->pair.car) || !live(n->pair.cdr)) return false;
      } else if (vector_like(n)) {
        for (int32_t k = 0; k < n->vec.size; ++k)
          if (!live(n->vec.data[k])) return false;
      }
    }
  }
  return live(obarray_symbol);
}

// A restored heap must be one the collector can walk (checked builds walk it whole after every
// collection) and in which symbols can be interned.
void exercise_restored_heap() {
  static ContextFrame frame;
  begin_context(&frame, CTX_TOP_LEVEL | CTX_ERROR, NIL);
  if (RESUME_POINT(frame) == 0) {
    collect_garbage();
    intern("NOT-IN-THE-IMAGE");
    collect_garbage();
  }
  end_context(&frame);
}

// The heap as an image, written to memory.
Bytes heap_image() {
  char* data = nullptr;
  size_t length = 0;
  FILE* memory = open_memstream(&data, &length);
  bool written = memory && write_heap_image(memory);
  if (memory) fclose(memory);
  Bytes image;
  if (written) image.assign(data, data + length);
  free(data);
  return image;
}

void expect_refused_or_sound(const Bytes& image, const char* what, size_t where) {
  Snapshot before = snapshot();
  ImageOutcome out = restore_image_bytes(image.data(), image.size());
  if (out.status == ImageOutcome::RESTORED) {
    ASSERT_TRUE(heap_is_sound()) << what << " at " << where;
    exercise_restored_heap();
    ASSERT_TRUE(heap_is_sound()) << what << " at " << where;
    Bytes again = heap_image();  // what was accepted saves and is accepted again
    ImageOutcome back = restore_image_bytes(again.data(), again.size());
    ASSERT_EQ(back.status, ImageOutcome::RESTORED)
        << what << " at " << where << ": " << back.reason;
    return;
  }
  ASSERT_EQ(out.status, ImageOutcome::REFUSED) << what << " at " << where;
  ASSERT_TRUE(snapshot() == before) << what << " at " << where << " touched the workspace";
}

TEST_F(Image, EveryTruncationIsRefusedAndLeavesTheWorkspace) {
  Bytes image = reference_bytes();
  ASSERT_EQ(restore_image_bytes(image.data(), image.size()).status, ImageOutcome::RESTORED);
  for (size_t length = 0; length < image.size(); ++length) {
    Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    Snapshot before = snapshot();
    ImageOutcome out = restore_image_bytes(cut.data(), cut.size());
    ASSERT_EQ(out.status, ImageOutcome::REFUSED) << "truncated to " << length;
    ASSERT_TRUE(snapshot() == before) << "truncated to " << length;
  }
  Bytes longer = image;
  longer.push_back(0);
  EXPECT_EQ(restore_image_bytes(longer.data(), longer.size()).status, ImageOutcome::REFUSED);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// How thoroughly the bytes are changed. In the normal build every other value of each byte
// outside the small integers and characters, and three changes of each byte of those, whose
// records are all alike. The sanitizer build flips each bit of each byte instead of trying
// every value; the collect-at-every-allocation build, where each accepted image costs a
// collection and a walk of the heap per allocation, makes three changes at some bytes only.
struct Changes {
  bool every_value;  // else three changes per byte
  size_t sanitized_stride;
  size_t stress_stride;
};

bool tried(int delta, bool every_value, bool in_table) {
  bool three = delta == 1 || delta == 0x80 || delta == 0xFF;
  if (in_table || !every_value || GC_STRESS) return three;
  if (SANITIZED) return three || (delta & (delta - 1)) == 0;  // the single bits
  return true;
}

void change_every_byte(const Bytes& image, Changes c) {
  const size_t table_end = 4 + 640 * 9;
  size_t stride = GC_STRESS ? c.stress_stride : SANITIZED ? c.sanitized_stride : 1;
  for (size_t at = 0; at < image.size(); at += stride) {
    bool in_table = at >= 4 && at < table_end;
    for (int delta = 1; delta < 256; ++delta) {
      if (!tried(delta, c.every_value, in_table)) continue;
      Bytes changed = image;
      changed[at] = static_cast<uint8_t>(changed[at] ^ delta);
      expect_refused_or_sound(changed, "a changed byte", at);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST_F(Image, EverySingleByteChangeIsRefusedOrRestoresToASoundHeap) {
  change_every_byte(reference_bytes(), {true, 1, 7});
}

// A node space much larger than its nodes is checked by searching the runs of records; three
// changes of each byte.
TEST_F(Image, ASparseImageIsCheckedAsStrictly) {
  free_whole_heap();
  init_memory();
  build_reference_heap(LONG_TAIL);
  TempDir dir;
  std::string name = dir.file("sparse.wks");
  ASSERT_TRUE(save_workspace(name.c_str()));
  Bytes image = read_file(name);
  ASSERT_EQ(image, reference_bytes(LONG_TAIL));
  ASSERT_EQ(restore_image_bytes(image.data(), image.size()).status, ImageOutcome::RESTORED);
  ASSERT_EQ(sym_value(obarray_symbol), node_of(643));
  EXPECT_EQ(node_of(array_ordinal(LONG_TAIL))->type, ARRAY);
  Bytes cut(image.begin(), image.end() - 1);
  EXPECT_EQ(restore_image_bytes(cut.data(), cut.size()).status, ImageOutcome::REFUSED);
  change_every_byte(image, {false, 5, 43});
}

// True when the save signals an error.
bool save_signals(const char* name) {
  static ContextFrame frame;
  volatile bool failed = false;
  begin_context(&frame, CTX_TOP_LEVEL | CTX_ERROR, NIL);
  if (RESUME_POINT(frame) == 0)
    save_workspace(name);
  else
    failed = true;
  end_context(&frame);
  return failed;
}

TEST_F(Image, FieldsThatCannotHoldAValueFailTheSaveAndKeepTheOldFile) {
  TempDir dir;
  std::string name = dir.file("w.wks");
  ASSERT_TRUE(save_workspace(name.c_str()));
  ASSERT_EQ(restore_image_file(name.c_str()).status, ImageOutcome::RESTORED);  // system symbols
  set_sym_value(s_BREAKENABLE, NIL);
  ASSERT_TRUE(save_workspace(name.c_str()));
  Bytes old = read_file(name);
  Node* table = sym_value(obarray_symbol);
  struct Case {
    int type;
    int32_t size;
    const char* message;
  };
  for (Case c : {Case{ARRAY, IMAGE_FIELD_LIMIT + 1, "vector"}, Case{STRING, 70000, "string"}}) {
    Node* big = c.type == ARRAY ? new_vector(c.size) : new_string(c.size);
    vec_set(table, 2, big);
    EXPECT_TRUE(save_signals(name.c_str())) << c.message;
    EXPECT_EQ(read_file(name), old) << c.message;
    EXPECT_TRUE(dir.only({name})) << c.message;
  }
}

TEST_F(Image, AFileThatCannotBeMadeGivesFalseAndAMissingOneCannotOpen) {
  TempDir dir;
  std::string missing = dir.file("missing.wks");
  EXPECT_FALSE(save_workspace((missing + "/inside.wks").c_str()));
  EXPECT_EQ(restore_image_file(missing.c_str()).status, ImageOutcome::CANNOT_OPEN);
  EXPECT_TRUE(dir.only({}));
}

TEST_F(Image, SaveReplacesTheFileALinkNamesAndKeepsItsMode) {
  TempDir dir;
  std::string target = dir.file("target.wks");
  std::string link = dir.file("link.wks");
  ASSERT_EQ(symlink("target.wks", link.c_str()), 0);
  ASSERT_TRUE(save_workspace(link.c_str()));  // the target does not exist yet
  ASSERT_TRUE(save_workspace(link.c_str()));
  struct stat info;
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(read_file(target), reference_bytes());
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  ASSERT_TRUE(save_workspace(target.c_str()));
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_TRUE(dir.only({link, target}));
}

}  // namespace
