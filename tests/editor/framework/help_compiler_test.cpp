// The help compiler: sources to topics, names and numbers, cross-references, and its errors.
#include "help_compiler.h"

#include <gtest/gtest.h>

#include "help_file.h"

namespace {

// Help text held in strings is compiled, then either the topics read back from the resulting bytes
// or the first error message is compared with what is expected. compile_ok is the path for valid
// text: it compiles one source, opens the bytes with the reader and hands the open file to the
// test. Tests of errors and of several sources call compile_help themselves, since they need its
// result. The last test opens a file already on disk at SAMPLE_HELP_FILE.
THelpFile compile_ok(const std::string& source) {
  THelpCompileResult result = compile_help({{"test.hlp", source}});
  // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not compile in
  // a function that returns a file.
  EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors[0]);
  THelpFile file(std::vector<uint8_t>(result.bytes.begin(), result.bytes.end()), true);
  EXPECT_TRUE(file.ok()) << file.error();
  return file;
}

TEST(HelpCompiler, ParagraphsWrapUnwrappedAndEmptyLines) {
  THelpFile file = compile_ok(
      "# comment\n"
      ".topic 7\n"
      "\n"
      "one\r\n"
      "two   \n"
      " code  kept\n"
      "\tindented\n"
      "three\n"
      "\n"
      "\n"
      "## not a comment\n"
      "..dot\n"
      "\n");
  auto topic = file.topic(7);
  ASSERT_TRUE(topic);
  const auto& p = topic->paragraphs();
  // Blank lines before the first text and after the last are dropped, while the two between
  // "three" and "##" each give an empty paragraph, p[3] and p[4].
  ASSERT_EQ(p.size(), 6u);
  EXPECT_TRUE(p[0].wrap);
  EXPECT_EQ(p[0].text, "one two");
  EXPECT_FALSE(p[1].wrap);
  // Neighbouring indented lines share one paragraph, joined by a newline; the tab has become eight
  // blanks.
  EXPECT_EQ(p[1].text, " code  kept\n        indented");
  EXPECT_EQ(p[2].text, "three");
  EXPECT_EQ(p[3].text, "");
  EXPECT_EQ(p[4].text, "");
  EXPECT_EQ(p[5].text, "# not a comment .dot");
}

TEST(HelpCompiler, NamesNumbersAndCrossReferences) {
  THelpFile file = compile_ok(
      ".topic 0x10 first\n"
      "See {Second:second}, {DEFUN}, {a number:0xFF02}, {{braces}} and {:TEST}.\n"
      ".topic second\n"
      "Back to {the first:16}; keyword {ключ::test}.\n"
      ".topic Defun\n"
      ".topic :test\n"
      "text\n"
      ".topic 16385\n");
  EXPECT_EQ(file.find_name("FIRST"), std::optional<uint16_t>(16));
  // Unnumbered topics take the free numbers from 16384 in order, skipping the one given.
  EXPECT_EQ(file.find_name("second"), std::optional<uint16_t>(16384));
  // 16385 is given by the last topic of the source, so the given numbers have to be known before
  // free ones are handed out.
  EXPECT_EQ(file.find_name("defun"), std::optional<uint16_t>(16386));
  EXPECT_EQ(file.find_name(":TEST"), std::optional<uint16_t>(16387));
  auto topic = file.topic(16);
  ASSERT_TRUE(topic);
  EXPECT_EQ(topic->paragraphs()[0].text, "See Second, DEFUN, a number, {braces} and :TEST.");
  const auto& refs = topic->cross_refs();
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(topic->ref_text(0), "Second");
  EXPECT_EQ(refs[0].target, 16384);
  EXPECT_EQ(refs[1].target, 16386);
  // No topic has this number: a numeric target is kept as written, while an unknown name is an
  // error.
  EXPECT_EQ(refs[2].target, 0xFF02);
  EXPECT_EQ(refs[3].target, 16387);
  auto second = file.topic(16384);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->cross_refs().size(), 2u);
  // The first colon divides the text from the target, so the second one belongs to the name :test.
  EXPECT_EQ(second->ref_text(1), "ключ");
  EXPECT_EQ(second->cross_refs()[1].target, 16387);
}

TEST(HelpCompiler, ErrorsNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"text\n", "test.hlp:1: text before the first .topic"},
      {".topic 1\n.topic 1\n", "test.hlp:2: context 1 is given twice"},
      {".topic a\n.topic A\n", "test.hlp:2: the name a is given twice"},
      {".topic 70000\n", "test.hlp:1: bad context number 70000"},
      {".topic\n", "test.hlp:1: .topic needs a context number or a name"},
      {".topic 1 a b\n", "test.hlp:1: too much after .topic"},
      {".topic 1 a;b\n", "test.hlp:1: bad topic name a;b"},
      {".topic 1\n.page\n", "test.hlp:2: unknown directive .page"},
      {".topic 1\nsee {nowhere}\n", "test.hlp:2: no topic is named nowhere"},
      {".topic 1\nsee {open\n", "test.hlp:2: a { without its }"},
      {".topic 1\nsee } here\n", "test.hlp:2: a lone } (write }} for the character)"},
      {".topic 1\n{a{b}}\n", "test.hlp:2: a { inside a cross-reference"},
      {".topic 1\n{ :1}\n", "test.hlp:2: an empty cross-reference"},
      {".topic 1\n\xFF\n", "test.hlp:2: the line is not UTF-8"},
  };
  for (auto [source, message] : cases) {
    THelpCompileResult result = compile_help({{"test.hlp", source}});
    ASSERT_FALSE(result.errors.empty()) << source;
    EXPECT_EQ(result.errors[0], message);
    EXPECT_TRUE(result.bytes.empty());
  }
}

TEST(HelpCompiler, NamesReachAcrossSourceFiles) {
  THelpCompileResult result =
      compile_help({{"a.hlp", ".topic 1\n{later}\n"}, {"b.hlp", ".topic later\nx\n"}});
  // The reference comes before the source that defines its name, so it can be resolved only after
  // both are read.
  EXPECT_TRUE(result.errors.empty());
}

TEST(HelpCompiler, TheBuildCompiledTheSampleFile) {
  THelpFile file(SAMPLE_HELP_FILE);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file.contexts(), (std::vector<uint16_t>{0, 1000, 16384, 16385}));
  auto start = file.topic(0);
  ASSERT_TRUE(start);
  ASSERT_EQ(start->cross_refs().size(), 3u);
  EXPECT_EQ(start->cross_refs()[2].target, 999);
  EXPECT_FALSE(file.has_topic(999));
}

}  // namespace
