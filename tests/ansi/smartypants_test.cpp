// Smart punctuation through NormalText, with each flag that shapes the replacement table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "markdown/ansi.h"

namespace markdown {
namespace {

constexpr std::int64_t kSmart = ANSI_USE_SMARTYPANTS;

std::string smart(std::string_view text, std::int64_t flags = kSmart) {
  Ansi a(80, flags, {});
  Buffer out;
  a.NormalText(out, text);
  return out;
}

struct Case {
  const char* in;
  const char* want;
  std::int64_t flags = kSmart;
};

void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->in) + " flags " + std::to_string(c->flags));
    EXPECT_EQ(smart(c->in, c->flags), c->want);
  }
}

TEST(SmartypantsTest, Off) {
  // Without ANSI_USE_SMARTYPANTS the other bits do nothing.
  EXPECT_EQ(smart("\"a\" -- (c) 1/2...", ANSI_SMARTYPANTS_DASHES | ANSI_SMARTYPANTS_FRACTIONS),
            "\"a\" -- (c) 1/2...");
}

TEST(SmartypantsTest, Quotes) {
  const Case cases[] = {
      {"\"hello\"", "&ldquo;hello&rdquo;"},
      {"\"hello\"", "&laquo;hello&raquo;", kSmart | ANSI_SMARTYPANTS_ANGLED_QUOTES},
      {"'quoted'", "&lsquo;quoted&rsquo;"},
      {"don't", "don&rsquo;t"},
      {"it's, I'm, he'd.", "it&rsquo;s, I&rsquo;m, he&rsquo;d."},
      {"we're they'll you've", "we&rsquo;re they&rsquo;ll you&rsquo;ve"},
      {"we'RE", "we&rsquo;RE"},
      {"'sup", "&lsquo;sup"},  // "s" before a letter is no contraction: the quote opens
      {"a 'b' c", "a &lsquo;b&rsquo; c"},
      {"''double''", "&ldquo;double&rdquo;"},
      {"``tex''", "&ldquo;tex&rdquo;"},
      {"a`b", "a`b"},
      // Toggling: both neighbours absent.
      {"\"", "&ldquo;"},
      {"\"\"", "&rdquo;&rdquo;"},  // each has a quote (punctuation) beside it
      // space before, punctuation after: opens.
      {"a \".\"", "a &ldquo;.&rdquo;"},
      // punctuation on both sides toggles, starting from closed.
      {"(\"(", "(&ldquo;("},
      // a letter before always closes.
      {"a\"b", "a&rdquo;b"},
      {"&quot;x&quot;", "&ldquo;x&rdquo;"},
      {"&quot;x&quot;", "&laquo;x&raquo;", kSmart | ANSI_SMARTYPANTS_ANGLED_QUOTES},
      {"a&#0;b", "ab"},
      {"AT&T", "AT&T"},
      {"&amp;", "&amp;"},  // the "&" is the callback's; "amp;" alone is no reference
      {"&lt;", "&lt;"},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(SmartypantsTest, DashesSymbolsEllipses) {
  constexpr std::int64_t kDashes = kSmart | ANSI_SMARTYPANTS_DASHES;
  constexpr std::int64_t kLatex = kDashes | ANSI_SMARTYPANTS_LATEX_DASHES;
  const Case cases[] = {
      {"a -- b", "a -- b"},
      {"a -- b", "a &mdash; b", kDashes},
      {"a - b", "a &ndash; b", kDashes},
      {"well-known", "well-known", kDashes},
      {"-", "-", kDashes},
      {"---", "&mdash;-", kDashes},
      {"---", "&mdash;", kLatex},
      {"--", "&ndash;", kLatex},
      {"a - b", "a - b", kLatex},
      {"a - b", "a - b", kSmart | ANSI_SMARTYPANTS_LATEX_DASHES},  // needs DASHES too
      {"(c) (R) (tm) (TM)", "&copy; &reg; &trade; &trade;"},
      {"(cat) (t) (", "(cat) (t) ("},
      {"wait...", "wait&hellip;"},
      {"wait. . .", "wait&hellip;"},
      {"a. b", "a. b"},
      {"..", ".."},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(SmartypantsTest, Fractions) {
  constexpr std::int64_t kFractions = kSmart | ANSI_SMARTYPANTS_FRACTIONS;
  const Case cases[] = {
      {"1/2 1/4 3/4", "&frac12; &frac14; &frac34;"},
      {"1/4th 3/4ths", "&frac14;th &frac34;ths"},
      {"3/4THS", "&frac34;THS"},
      {"11/2 1/2/3 5/8 a1/2 /1/2", "11/2 1/2/3 5/8 a1/2 /1/2"},
      {"1/2.", "&frac12;."},
      {"5/8", "<sup>5</sup>&frasl;<sub>8</sub>", kFractions},
      {"10/20 x", "<sup>10</sup>&frasl;<sub>20</sub> x", kFractions},
      {"1\xE2\x81\x84"
       "2 ",
       "<sup>1</sup>&frasl;<sub>2</sub> ", kFractions},
      {"1\xE2\x81\x84"
       "2",
       "<sup>1</sup>&frasl;<sub>2</sub>", kFractions},
      {"1\xE2\x81\x84", "1\xE2\x81\x84", kFractions},
      {"5/", "5/", kFractions},
      {"5/x", "5/x", kFractions},
      {"5/8/9", "5/8/9", kFractions},
      {"x5/8", "x5/8", kFractions},
      {"1/4th", "1/4th", kFractions},  // only the fixed fractions know "th"
  };
  check(std::begin(cases), std::end(cases));
}

TEST(SmartypantsTest, AnglesAndDecoding) {
  const Case cases[] = {
      {"<b>\"x\"</b>", "<b>&ldquo;x&rdquo;</b>"},
      {"< b -- c", "< b -- c", kSmart | ANSI_SMARTYPANTS_DASHES},
      {"<a title=\"x\">", "<a title=\"x\">"},
      // Every "&" is a trigger, so references reach the output as written.
      {"&copy; \"x\"", "&copy; &ldquo;x&rdquo;"},
      {"x &eacute;", "x &eacute;"},
  };
  check(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace markdown
