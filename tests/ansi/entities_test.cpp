// Character-reference decoding as HTML decodes it in text.
#include "entities.h"

#include <gtest/gtest.h>

#include <string>

namespace markdown::detail {
namespace {

std::string decoded(std::string_view s) {
  std::string out;
  appendDecoded(out, s);
  return out;
}

TEST(EntitiesTest, Decoding) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"a &lt; b", "a < b"},
      {"&amp;&quot;&apos;&gt;", "&\"'>"},
      {"&copy;", "\xC2\xA9"},
      {"&bogus;", "&bogus;"},
      {"& x;", "& x;"},
      {"&;", "&;"},
      {"&", "&"},
      {"a&", "a&"},
      // Legacy names stand without ";"; the longest name wins.
      {"&copy 2024", "\xC2\xA9 2024"},
      {"&notit;", "\xC2\xACit;"},
      {"&notin;", "\xE2\x88\x89"},
      {"&ampx", "&x"},
      {"&nbsp", "\xC2\xA0"},
      // Names that need their ";".
      {"&hellip", "&hellip"},
      {"&hellip;", "\xE2\x80\xA6"},
      // Case matters.
      {"&AMP;", "&"},
      {"&Amp;", "&Amp;"},
      // Two code points.
      {"&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},
      {"&#169;", "\xC2\xA9"},
      {"&#xA9;", "\xC2\xA9"},
      {"&#XA9;", "\xC2\xA9"},
      {"&#x41", "A"},
      {"&#65x", "Ax"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#xg;", "&#xg;"},
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&#99999999999999999999999;", "\xEF\xBF\xBD"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      // windows-1252 for 0x80-0x9F; the five unassigned ones stay C1 controls.
      {"&#128;", "\xE2\x82\xAC"},
      {"&#x92;", "\xE2\x80\x99"},
      {"&#x9d;", "\xC2\x9D"},
      // ESC is the renderer's own: a reference to it shows the caret form instead.
      {"&#27;", "^["},
      {"&#X1B;", "^["},
      {"&#13;", "\r"},
      {"&amp;lt;", "&lt;"},
      {"\xFF&lt;\xC3", "\xFF<\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(decoded(c.in), c.want);
  }
}

TEST(EntitiesTest, TableHasEveryName) {
  EXPECT_EQ(namedReference("zwnj;"), "\xE2\x80\x8C");
  EXPECT_EQ(namedReference("AElig"), "\xC3\x86");
  EXPECT_EQ(namedReference("CounterClockwiseContourIntegral;"), "\xE2\x88\xB3");
  EXPECT_EQ(namedReference("zwnj"), "");
  EXPECT_EQ(namedReference(""), "");
}

}  // namespace
}  // namespace markdown::detail
