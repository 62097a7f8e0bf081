// The help reader on damaged input (every truncation and every byte change of a real file) and
// the layout of topics: wrapping, unwrapped lines, and where cross-references land.
#include "help_file.h"

#include <gtest/gtest.h>

#include "help_compiler.h"

namespace {

// A small two-topic help text is compiled to bytes, which are then cut, altered or replaced before
// the reader gets them, or read intact to check the layout. The reader's second argument turns the
// checksum test on or off; with it off, the structure checks have to stand alone. Topic 0 holds
// one wrapped and one unwrapped paragraph with a reference in each, so both kinds of layout are
// covered. Lines and spans depend on the last set_width, so the tests set a width before asking
// for them.
std::vector<uint8_t> sample_bytes() {
  THelpCompileResult r = compile_help({{"s.hlp",
                                        ".topic 0 start\n"
                                        "Words to wrap and a {reference:other} in them.\n"
                                        "\n"
                                        " no wrap {here:1}\n"
                                        ".topic 1 other\n"
                                        "Back to {start}.\n"}});
  EXPECT_TRUE(r.errors.empty());
  return {r.bytes.begin(), r.bytes.end()};
}

TEST(HelpFileReader, EveryTruncationIsRefused) {
  std::vector<uint8_t> bytes = sample_bytes();
  // If the whole sample were refused too, the loop below would prove nothing.
  ASSERT_TRUE(THelpFile(bytes, true).ok());
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(THelpFile(cut, true).ok()) << n;
    EXPECT_FALSE(THelpFile(cut, false).ok()) << n;
  }
}

TEST(HelpFileReader, EveryByteChangeIsRefusedOrReadsSafely) {
  std::vector<uint8_t> bytes = sample_bytes();
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The deltas are applied with XOR, so none of them can leave a byte as it was: they flip the
    // lowest bit, the highest bit and all eight.
    for (uint8_t delta : {uint8_t{1}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::vector<uint8_t> changed = bytes;
      changed[i] = static_cast<uint8_t>(changed[i] ^ delta);
      // With the checksum every change is caught.
      EXPECT_FALSE(THelpFile(changed, true).ok()) << i;
      // Without it, the structure checks alone must keep every topic readable and laid out.
      THelpFile file(changed, false);
      if (!file.ok()) continue;
      for (uint16_t context : file.contexts()) {
        auto topic = file.topic(context);
        ASSERT_TRUE(topic);
        for (size_t width : {1u, 7u, 78u}) {
          topic->set_width(width);
          for (size_t r = 0; r < topic->cross_refs().size(); ++r) {
            // A damaged position or length could otherwise put a span past the last line.
            for (const auto& span : topic->spans(r)) ASSERT_LT(span.line, topic->line_count());
          }
        }
      }
    }
  }
}

TEST(HelpFileReader, AMissingOrForeignFileIsRefused) {
  EXPECT_FALSE(THelpFile("/nonexistent/LISPHELP.HLP").ok());
  // A directory: the path exists but has no file contents to read.
  EXPECT_FALSE(THelpFile("/").ok());
  std::vector<uint8_t> junk(100, 'x');
  EXPECT_FALSE(THelpFile(junk, false).ok());
}

TEST(HelpTopic, WrapsAtBlanksAndKeepsReferencesWhole) {
  THelpFile file(sample_bytes(), true);
  auto topic = file.topic(0);
  ASSERT_TRUE(topic);
  // At 16 columns "Words to wrap" takes 13 and " and" would make 17; "and a reference" takes 15
  // and " in" would make 18.
  topic->set_width(16);
  std::vector<std::string> lines;
  for (size_t i = 0; i < topic->line_count(); ++i) lines.push_back(topic->line(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"Words to wrap", "and a reference", "in them.", "",
                                             " no wrap here"}));
  ASSERT_EQ(topic->cross_refs().size(), 2u);
  ASSERT_EQ(topic->spans(0).size(), 1u);
  EXPECT_EQ(topic->spans(0)[0].line, 1u);
  EXPECT_EQ(topic->spans(0)[0].column, 6u);
  EXPECT_EQ(topic->spans(0)[0].width, 9u);
  EXPECT_EQ(topic->spans(1)[0].line, 4u);
  // Columns count from 0: the kept leading blank and "no wrap " fill 0 to 8.
  EXPECT_EQ(topic->spans(1)[0].column, 9u);
  // Narrower than the reference: it is cut, one span per line.
  topic->set_width(5);
  size_t total = 0;
  for (const auto& span : topic->spans(0)) total += span.width;
  EXPECT_EQ(total, 9u);
  EXPECT_GT(topic->spans(0).size(), 1u);
}

TEST(HelpTopic, TheMissingTopicText) {
  THelpTopic topic = THelpTopic::missing();
  topic.set_width(78);
  ASSERT_EQ(topic.line_count(), 2u);
  EXPECT_EQ(topic.line(0), "");
  EXPECT_EQ(topic.line(1), "К сожалению, для этой ситуации помощи еще нет.");
  EXPECT_TRUE(topic.cross_refs().empty());
}

}  // namespace
