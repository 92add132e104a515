// Bare URLs: the scheme taken back off the buffer, where the link ends, trailing punctuation
// and the HTML-anchor case.
#include <gtest/gtest.h>

#include <string>

#include "span_fixture.h"

namespace markdown::testing {
namespace {

// A span input and the buffer the recording renderer leaves for it.
struct Case {
  const char* in;
  const char* out;
};

TEST(InlineAutoLinkTest, BareUrls) {
  const Case cases[] = {
      {"see http://h.example/x.", "see AutoLink('http://h.example/x',1)."},
      {"see http://h.example/x,", "see AutoLink('http://h.example/x',1),"},
      {"http://h/a.,", "AutoLink('http://h/a.',1),"},  // one byte only
      {"http://h/a\\.", "AutoLink('http://h/a.',1)"},  // escaped: kept, unescaped
      {"(see http://h.example/x)", "(see AutoLink('http://h.example/x',1))"},
      {"http://h.example/Foo_(bar)", "AutoLink('http://h.example/Foo_(bar',1))"},
      {"http://h.example/Foo_(bar))", "AutoLink('http://h.example/Foo_(bar))',1)"},
      {"http://h.example/x)", "AutoLink('http://h.example/x)',1)"},
      {"(\nhttp://h.example/x)", "(\nAutoLink('http://h.example/x)',1)"},  // other line
      {"[http://h.example/x]", "[AutoLink('http://h.example/x',1)]"},
      {"{http://h/x}", "{AutoLink('http://h/x',1)}"},
      {"(a) http://h/x)", "(a) AutoLink('http://h/x)',1)"},
      {"\"http://h.example/x\"", "\"AutoLink('http://h.example/x\"',1)"},
      {"'http://h/x'", "'AutoLink('http://h/x'',1)"},
      {"http://h.example/a&amp;", "AutoLink('http://h.example/a&amp;',1)"},
      {"http://h.example/a;", "AutoLink('http://h.example/a',1);"},
      {"http://h.example/a&#38;", "AutoLink('http://h.example/a&#38',1);"},
      {"http://h/a&amp;.", "AutoLink('http://h/a&amp;',1)."},
      {"xhttp://h.example", "xhttp://h.example"},
      {"mailto:a@b", "mailto:a@b"},
      {"mailto://a@b", "AutoLink('mailto://a@b',1)"},
      {"HTTP://H.EXAMPLE", "AutoLink('HTTP://H.EXAMPLE',1)"},
      {"ftp://h", "AutoLink('ftp://h',1)"},
      {"http:// x", "http:// x"},
      {"http://", "http://"},
      {"javascript://x", "javascript://x"},
      {"1http://h.example", "1AutoLink('http://h.example',1)"},
      {"http://h.example/a<b", "AutoLink('http://h.example/a',1)<b"},
      {"http://h.example/a b", "AutoLink('http://h.example/a',1) b"},
      {"http://h/a\\_b_", "AutoLink('http://h/a_b_',1)"},
      {"[see http://h.example](x)", "Link('x','','see http://h.example')"},
      {"*http://h/x*", "Emphasis('AutoLink('http://h/x',1)')"},  // the emphasis closes first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    SpanParser sp;
    EXPECT_EQ(sp.run(c.in).out, c.out);
  }
  // The same text with only the autolink bit cleared from the lorix set stays plain.
  SpanParser off(EXTENSION_SET_LORIX & ~EXTENSION_AUTOLINK);
  EXPECT_EQ(off.run("see http://h.example").out, "see http://h.example");
}

// The scanner has already written "http" as normal text when it meets "://", so the scheme is cut
// back off the buffer before AutoLink is called. The recorded call therefore still shows it, while
// the output does not.
TEST(InlineAutoLinkTest, SchemeTakenBack) {
  SpanParser sp;
  SpanRun r = sp.run("go http://h.example now");
  EXPECT_EQ(r.calls,
            (std::vector<std::string>{"NormalText('go http')", "AutoLink('http://h.example',1)",
                                      "NormalText(' now')"}));
}

// An anchor whose text repeats its href is written as a raw tag followed by its text as normal
// text, so the URL is not linked a second time and "</a>" ends up in the text. A later bare URL is
// still linked.
TEST(InlineAutoLinkTest, HtmlAnchor) {
  const std::string anchor = "<a href=\"http://h.example\">http://h.example</a>";
  SpanParser sp;
  SpanRun r = sp.run(anchor + " and http://x.example");
  EXPECT_EQ(r.out,
            "RawHtmlTag('<a href=\"http://h.example\">')http://h.example</a> and "
            "AutoLink('http://x.example',1)");
  EXPECT_EQ(r.calls[1], "RawHtmlTag('<a href=\"http://h.example\">')");
  EXPECT_EQ(r.calls[2], "NormalText('http')");

  // With a title, and when the anchor's text is no URL the text is ordinary.
  r = sp.run("<a href=\"/x\" title=\"T\">/x</a>");
  EXPECT_EQ(r.out, "RawHtmlTag('<a href=\"/x\" title=\"T\">')/xRawHtmlTag('</a>')");
  // When the anchor text differs from the href, the tags are raw HTML, and a URL inside the text
  // is linked as usual.
  r = sp.run("<a href=\"http://h\">see http://h</a>");
  EXPECT_EQ(r.out,
            "RawHtmlTag('<a href=\"http://h\">')see AutoLink('http://h',1)RawHtmlTag('</a>')");
}

}  // namespace
}  // namespace markdown::testing
