// The word wrapper: line closing at byte widths, white space, UTF-8 and absurd widths.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "markdown/ansi.h"
#include "markdown/ansi_internal.h"

namespace markdown {
namespace {

using Lines = std::vector<std::string>;

TEST(BreakLinesTest, Table) {
  const std::uint64_t kMinusOne = static_cast<std::uint64_t>(-1);
  struct Case {
    const char* name;
    std::string in;
    std::uint64_t width;
    Lines want;
  };
  const Case cases[] = {
      {"empty", "", 80, {}},
      {"only white space", " \t\n\r\v\f \xC2\xA0\xE3\x80\x80", 80, {}},
      {"one line", "hello world", 80, {" hello world"}},
      {"closes before overflowing word", "aaa bbb ccc", 8, {" aaa bbb\n", " ccc"}},
      {"room counts words only", "aaa bbb", 7, {" aaa bbb"}},
      {"long word alone",
       "x averyveryverylongword y",
       10,
       {" x\n", " averyveryverylongword\n", " y"}},
      {"white space collapses", "a\tb\n\nc  d", 80, {" a b c d"}},
      {"unicode white space separates",
       "a\xE2\x80\x83"
       "b\xE3\x80\x80"
       "c\xC2\x85"
       "d",
       80,
       {" a b c d"}},
      {"zero width space is no white space",
       "a\xE2\x80\x8B"
       "b",
       80,
       {" a\xE2\x80\x8B"
        "b"}},
      {"width 0 never closes", "a b c d", 0, {" a b c d"}},
      {"width 1 never closes", "a b c d", 1, {" a b c d"}},
      {"width 2", "a b c", 2, {" a\n", " b\n", " c"}},
      {"width -1 never closes", "a b c d", kMinusOne, {" a b c d"}},
      {"width -2 never closes", "a b c d", kMinusOne - 1, {" a b c d"}},
      // "é" is two bytes: "ab é" needs 3 + 2 = 5 > 4 once the "é" is read.
      {"multi-byte word counts bytes", "ab \xC3\xA9", 4, {" ab\n", " \xC3\xA9"}},
      // One 3-byte character carries "x" (1 byte) to 4 bytes = width: no line is closed.
      {"multi-byte step to width keeps line", "ab x\xE2\x82\xAC", 4, {" ab x\xE2\x82\xAC"}},
      {"invalid byte becomes U+FFFD",
       "a \xFF"
       "b",
       80,
       {" a \xEF\xBF\xBD"
        "b"}},
      {"truncated sequence", "a \xE2\x82", 80, {" a \xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"overlong and surrogate",
       "\xC0\xAF \xED\xA0\x80",
       80,
       {" \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
      // Three replacement characters are nine bytes: the word overflows on its own.
      {"replacement bytes count",
       "ab \xFF\xFF\xFF",
       8,
       {" ab\n", " \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"escape sequences stay glued", "\x1b[0;35mx\x1b[0;0m y", 80, {" \x1b[0;35mx\x1b[0;0m y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BreakLines(c.in, c.width), c.want);
  }
}

TEST(BreakLinesTest, AsciiLinesStayWithinWidth) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(static_cast<std::size_t>(i % 7 + 1), 'w') + ' ';
  for (std::uint64_t width : {3u, 10u, 17u, 80u}) {
    SCOPED_TRACE(width);
    Lines lines = BreakLines(text, width);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      const bool last = i + 1 == lines.size();
      ASSERT_EQ(line.ends_with('\n'), !last);
      if (!last) line.pop_back();
      ASSERT_TRUE(line.starts_with(' '));
      // A line may be longer only when it holds one word of `width` bytes or more.
      if (line.size() > width + 1) {
        EXPECT_EQ(line.find(' ', 1), std::string::npos) << line;
      }
      joined += line;
    }
    std::string want(" ");  // the text's words, each after one space
    want.append(text, 0, text.size() - 1);
    EXPECT_EQ(joined, want);
  }
}

// Lines of plain ASCII words are taken at once; every mix of plain words with what that step
// must leave to the word-by-word wrapper (runs of spaces, the other ASCII spaces, UTF-8, Unicode
// spaces, invalid bytes, words wider than the line, text ending mid-word) breaks the same.
TEST(BreakLinesTest, LinesAtOnceMatchWordByWord) {
  const std::vector<std::string> pieces = {
      "a",        "bc",       "def",          "word", "longerword", " ",    " ",
      " ",        "  ",       "\n",           "\t",   "\r\n",       "\v",   "\f",
      "\xC3\xA9", "\xC2\xA0", "\xE3\x80\x80", "\xFF", "\x01",       "\x7F", std::string(30, 'x')};
  const std::uint64_t widths[] = {
      0, 1, 2, 3, 4, 5, 7, 10, 16, 17, 33, 80, static_cast<std::uint64_t>(-1)};
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 60);
    for (int k = 0; k < n; ++k) {
      // Mostly words and single spaces, as in prose.
      const std::size_t pick = rng() % 4 == 0 ? rng() % pieces.size() : rng() % 8;
      text += pieces[pick];
    }
    for (std::uint64_t width : widths) {
      ASSERT_EQ(BreakLines(text, width), detail::breakLinesWordByWord(text, width))
          << "width " << width << " text \"" << text << "\"";
    }
  }
}

}  // namespace
}  // namespace markdown
