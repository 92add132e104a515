// UTF-16 <-> UTF-8 conversion used for Windows arguments, environment and paths.
#include "support/utf16.h"

#include <gtest/gtest.h>

namespace lorix {
namespace {

TEST(Utf16Test, RoundTripsEveryLength) {
  // One, two, three and four UTF-8 bytes; the last is a surrogate pair in UTF-16.
  const std::u16string wide = u"a\u00e9\u20ac\U0001F600z";
  const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";
  EXPECT_EQ(utf16ToUtf8(wide).value(), utf8);
  EXPECT_EQ(utf8ToUtf16(utf8).value(), wide);
  EXPECT_EQ(utf16ToUtf8(u"").value(), "");
}

TEST(Utf16Test, UnpairedSurrogatesAreErrorsNamingThePosition) {
  struct Case {
    std::u16string in;
    std::string error;
  };
  const Case cases[] = {
      {std::u16string(u"ab") + char16_t(0xD800), "unpaired surrogate U+D800 at position 2"},
      {std::u16string(1, char16_t(0xDC00)) + u"x", "unpaired surrogate U+DC00 at position 0"},
      {std::u16string(u"x") + char16_t(0xD83D) + u"y", "unpaired surrogate U+D83D at position 1"},
      // Two high halves: the first has no low half after it.
      {std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
       "unpaired surrogate U+D800 at position 0"},
  };
  for (const Case& c : cases) {
    auto r = utf16ToUtf8(c.in);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), c.error);
  }
}

TEST(Utf16Test, InvalidUtf8IsAnErrorNamingTheByte) {
  for (auto [in, at] : {std::pair<std::string, int>{"ab\xff", 2},
                        {"\xc0\x80", 0},
                        {"x\xed\xa0\x80", 1},
                        {"abc\xe2\x82", 3}}) {
    auto r = utf8ToUtf16(in);
    ASSERT_FALSE(r.has_value()) << in;
    EXPECT_EQ(r.error().text(), "invalid UTF-8 at byte " + std::to_string(at));
  }
}

}  // namespace
}  // namespace lorix
