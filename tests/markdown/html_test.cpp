// Link checks, tag lookup and escaping helpers shared by the span parser and the renderer.
#include "html.h"

#include <gtest/gtest.h>

#include <string>

#include "inline_patterns.h"

namespace markdown::detail {
namespace {

TEST(HtmlTest, IsSafeLink) {
  struct Case {
    const char* link;
    bool safe;
  };
  const Case cases[] = {
      {"/", true},
      {"/docs", true},
      {"./a", true},
      {"../a", true},
      {"HTTPS://a", true},
      {"http://h.example", true},
      {"ftp://h", true},
      {"mailto://x", true},
      {"//h", false},
      {"#top", false},
      {"./-x", false},
      {"http://", false},
      {"javascript:x", false},
      {"mailto:a@b", false},
      {"", false},
      {"./", true},
      {"../", true},
      {"http://-x", false},
      {"word", false},
      {"ftp:/h", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(isSafeLink(c.link), c.safe);
  }
}

// A link counts as relative when it starts with "#", "/", "./" or "../". A leading "//" does not
// count, nor do a bare "..", ".a" or a plain path such as "a/b".
TEST(HtmlTest, IsRelativeLink) {
  struct Case {
    const char* link;
    bool relative;
  };
  const Case cases[] = {{"#top", true}, {"/docs", true}, {"/", true},    {"./a", true},
                        {"../a", true}, {"//h", false},  {"a/b", false}, {"http://h", false},
                        {"", false},    {"#", true},     {".a", false},  {"..", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(isRelativeLink(c.link), c.relative);
  }
}

// The answer's pos is the index of the tag's closing ">", for example 12 in the 13-byte "<img
// src=\"a\">". Spaces and "/" after "<" are skipped, and the name is compared in any case. A name
// with nothing after it ("<IMG>", "<a>") is not found. A ">" inside single, double or backtick
// quotes does not end the tag.
TEST(HtmlTest, FindHtmlTagPos) {
  struct Case {
    const char* tag;
    const char* name;
    bool found;
    std::ptrdiff_t pos;
  };
  const Case cases[] = {
      {"<img src=\"a\">", "img", true, 12},
      {"< / IMG x>", "img", true, 9},
      {"<IMG>", "img", false, -1},
      {"<img alt=\"a>b\">", "img", true, 14},
      {"<a>", "a", false, -1},
      {"<a href=x>", "a", true, 9},
      {"<abbr title=x>", "a", true, 13},  // only the name's length is compared
      {"<b href=x>", "a", false, -1},
      {"x<a href=x>", "a", false, -1},
      {"<im", "img", false, -1},
      {"<img", "img", false, -1},
      {"", "img", false, -1},
      {"<img src='a>", "img", false, -1},  // the only ">" is quoted
      {"<img a=`>`>", "img", true, 10},
      {"<\xc3\xa9mg x>", "img", false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto [found, pos] = findHtmlTagPos(c.tag, c.name);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(pos, c.pos);
  }
}

// Escaped text is appended after what the buffer already holds, and the four characters " & < >
// become references.
TEST(HtmlTest, AttrEscape) {
  Buffer out = "x";
  attrEscape(out, "a\"b&c<d>e");
  EXPECT_EQ(out, "xa&quot;b&amp;c&lt;d&gt;e");
}

// Ranges are half-open byte spans: "&amp;" covers 5 to 10. The numeric "&#38;" is not a range, so
// its "&" is escaped on output, while bytes inside a range are copied unchanged.
TEST(HtmlTest, EntityRangesAndSkip) {
  std::string link = "x?a=1&amp;b=2&#38;c&d&lt;";
  auto ranges = htmlEntityRanges(link);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], (std::pair<std::size_t, std::size_t>{5, 10}));
  EXPECT_EQ(ranges[1], (std::pair<std::size_t, std::size_t>{21, 25}));
  Buffer out;
  entityEscapeWithSkip(out, link, ranges);
  EXPECT_EQ(out, "x?a=1&amp;b=2&amp;#38;c&amp;d&lt;");

  // Named references of 2 to 5 lowercase letters only, found left to right.
  const std::pair<const char*, std::vector<std::pair<std::size_t, std::size_t>>> shapes[] = {
      {"&ab;&abcde;", {{0, 4}, {4, 11}}},
      {"&a;&abcdef;&AB;&ab1;&ab", {}},
      {"&&ab;x&&&lt;&", {{1, 5}, {8, 12}}},
      {"&abcdef&ab;", {{7, 11}}},
  };
  // Each text is checked against its full list of ranges, so a missing or extra range fails the
  // case.
  for (const auto& [text, want] : shapes) {
    SCOPED_TRACE(text);
    EXPECT_EQ(htmlEntityRanges(text), want);
  }

  // Malformed ranges never read outside the bytes.
  Buffer clamped;
  // Ranges that run past the end or come out of order still give bounded output, with the lone "&"
  // escaped.
  entityEscapeWithSkip(clamped, "a&b", {{2, 9}, {0, 1}});
  EXPECT_EQ(clamped, "a&amp;b");
}

TEST(HtmlTest, LinkEndsWithEntity) {
  struct Case {
    const char* link;
    std::size_t n;
    bool ends;
  };
  const Case cases[] = {
      {"http://h/a&amp;", 15, true},    {"http://h/a&#38;", 15, false},
      {"http://h/a;", 11, false},       {"http://h/a&amp;x", 15, true},
      {"http://h/&abcdef;", 17, false}, {"&&amp;", 6, true},
      {"&amp;&lt", 8, false},           {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(linkEndsWithEntity(c.link, c.n), c.ends);
  }
}

// The answer is the length of a whole "<a href=...>...</a>" at the start of the text whose visible
// text equals the href, and 0 otherwise. A title attribute is allowed.
TEST(HtmlTest, AnchorMatch) {
  const std::string a = "<a href=\"http://h.example\">http://h.example</a>";
  EXPECT_EQ(anchorMatch(a + " tail"), a.size());
  const std::string titled = "<a href=\"/x\" title=\"T\">/x</a>";
  EXPECT_EQ(anchorMatch(titled), titled.size());
  EXPECT_EQ(anchorMatch(" " + a), 0u);  // anchored at the start
  EXPECT_EQ(anchorMatch("<a href=\"http://h\">text</a>"), 0u);
  EXPECT_EQ(anchorMatch("<a href=\"http://h\">http://h"), 0u);
}

}  // namespace
}  // namespace markdown::detail
