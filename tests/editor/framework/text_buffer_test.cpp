// The gap buffer and its line index against a plain string doing the same edits.
#include "text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Compares a TTextBuffer with a std::string that received the same edits: first size and content,
// then the line index, recomputed from the string by looking for '\n'. The tests below apply edits
// to both sides and call this between them. Its ASSERTs end only this function, so a caller goes
// on after a mismatch.
void expect_same(const TTextBuffer& buf, const std::string& model) {
  ASSERT_EQ(buf.size(), model.size());
  ASSERT_EQ(buf.text(0, model.size()), model);
  // Lines are newlines plus one, so a text ending in '\n' has an empty last line.
  size_t lines = 1;
  for (char c : model) lines += c == '\n';
  ASSERT_EQ(buf.line_count(), lines);
  size_t start = 0;
  for (size_t line = 0; line < lines; ++line) {
    size_t end = model.find('\n', start);
    if (end == std::string::npos) end = model.size();
    ASSERT_EQ(buf.line_start(line), start) << "line " << line;
    ASSERT_EQ(buf.line_end(line), end) << "line " << line;
    ASSERT_EQ(buf.line_of(start), line);
    // The offset of a '\n' belongs to the line it ends. A '\r' before it counts as part of the
    // line.
    ASSERT_EQ(buf.line_of(end), line);
    start = end + 1;
  }
}

TEST(TextBuffer, EditsAgreeWithAStringModel) {
  std::mt19937 rng(7);
  TTextBuffer buf;
  std::string model;
  const char* pieces[] = {"a", "\n", "xy\nz", "\r\n", "\n\n\n", "long line without end", "é"};
  for (int step = 0; step < 3000; ++step) {
    // The extra one lets an insertion land at the very end.
    size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
    if (rng() % 3 != 0) {
      std::string s = pieces[rng() % std::size(pieces)];
      buf.insert(pos, s);
      model.insert(pos, s);
    } else {
      // Zero to five bytes, often more than are left near the end; both sides must then stop at
      // the end.
      size_t n = rng() % 6;
      buf.erase(pos, n);
      if (pos < model.size()) model.erase(pos, n);
    }
    if (step % 50 == 0) expect_same(buf, model);
  }
  expect_same(buf, model);
  EXPECT_EQ(std::string(buf.contiguous()), model);
  auto [first, second] = buf.pieces();
  EXPECT_EQ(std::string(first) + std::string(second), model);
}

TEST(TextBuffer, AssignedBytesKeepEveryByteValue) {
  std::vector<char> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  std::string model(bytes.begin(), bytes.end());
  TTextBuffer buf;
  buf.assign(std::move(bytes));
  expect_same(buf, model);
  // A plain "\0" literal would make an empty string, hence the count.
  buf.insert(5, std::string(1, '\0'));
  model.insert(model.begin() + 5, '\0');
  expect_same(buf, model);
}

TEST(TextBuffer, EmptyTextHasOneLine) {
  TTextBuffer buf;
  EXPECT_EQ(buf.line_count(), 1u);
  EXPECT_EQ(buf.line_start(0), 0u);
  EXPECT_EQ(buf.line_end(0), 0u);
  buf.erase(0, 10);  // nothing to erase: no effect
  buf.insert(0, "\n");
  EXPECT_EQ(buf.line_count(), 2u);
  EXPECT_EQ(buf.line_start(1), 1u);
  EXPECT_EQ(buf.line_end(1), 1u);
}

}  // namespace
