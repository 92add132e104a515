/*
 * Table tests for caret notation: each case names itself, or shows its input through caret, in the
 * failure trace.
 */
#include "text/caret.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(CaretTest, ShowsControlsAndKeepsText) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  // In "cut sequence" 0xE2 starts no complete sequence, so it is copied as is, and the lone 0x82
  // then counts as a stray C1 byte: 0x82 - 0x40 = 'B', giving "^[B".
  const Case cases[] = {
      {"plain", "héllo world", "héllo world"},
      {"tab kept", "a\tb", "a\tb"},
      {"esc", "\x1b]52;c;AAAA\x07", "^[]52;c;AAAA^G"},
      {"newline", "a\nb", "a^Jb"},
      {"nul and del", std::string("a\0b\x7f", 4), "a^@b^?"},
      {"c1 in utf-8",
       "x\xc2\x9b"
       "31m",
       "x^[[31m"},
      {"stray c1 byte",
       "x\x9b"
       "y",
       "x^[[y"},
      {"stray high byte", "x\xff", "x\xff"},
      {"cut sequence", "x\xe2\x82", "x\xe2^[B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(caret(c.in), c.want);
  }
}

TEST(CaretTest, FindCaretFindsFirstChange) {
  struct Case {
    std::string in;
    std::size_t from;
    bool keepNewline;
    std::size_t want;
  };
  const std::size_t none = std::string_view::npos;
  // From offset 3 the ESC at 2 is never seen, so the answer is the ESC at 6; 0xFF is passed over
  // as a plain high byte, so DEL at 1 comes first.
  const Case cases[] = {
      {"h\xc3\xa9llo\tw", 0, false, none},
      {"a\nb", 0, false, 1},
      {"a\nb", 0, true, none},
      {"ab\x1b[0m\x1b", 3, false, 6},
      {"\xe2\x80\x9c x \xc2\x9b", 0, false, 6},  // a valid continuation byte 0x9c is text
      {"x\xe2\x82", 0, false, 2},                // a cut sequence leaves a stray C1 byte
      {"\xff\x7f", 0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(caret(c.in));
    EXPECT_EQ(findCaret(c.in, c.from, c.keepNewline), c.want);
  }
}

}  // namespace
}  // namespace text
