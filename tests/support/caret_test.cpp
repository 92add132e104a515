/*
 * Checks that caret() shows control bytes in caret notation and keeps tab, ordinary UTF-8 text and
 * stray high bytes such as 0xff as they are.
 */
#include "support/caret.h"

#include <gtest/gtest.h>

namespace lorix {
namespace {

TEST(CaretTest, ShowsControlsAndKeepsText) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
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
    // The expected strings show a C1 byte, alone or UTF-8 encoded, becoming "^[" plus the byte
    // minus 0x40: 0x9b gives "^[[", and in the cut case 0x82 gives "^[B".
    EXPECT_EQ(caret(c.in), c.want);
  }
}

}  // namespace
}  // namespace lorix
