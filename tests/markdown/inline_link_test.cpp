// Links, images, reference links, footnote references and angle-bracket spans.
#include <gtest/gtest.h>

#include <string>

#include "span_fixture.h"

namespace markdown::testing {
namespace {

// One span input and the exact buffer expected after rendering it with the recording renderer.
struct Case {
  const char* in;
  const char* out;
};

// Each case runs in order through the same parser, so references and note counters set by earlier
// cases carry into later ones. SCOPED_TRACE tags each failure with its input text.
void expectSpans(SpanParser& sp, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->in);
    EXPECT_EQ(sp.run(c->in).out, c->out);
  }
}

// Inline links are expected to allow a space or one line end between "]" and "(". A title is
// accepted in either quote kind, even with mismatched quotes, and trailing blanks are dropped.
// Anything after the title makes the whole inside one destination. Balanced or escaped parentheses
// stay in the destination. An empty destination or empty link text leaves everything as plain
// text.
TEST(InlineLinkTest, InlineForm) {
  const Case cases[] = {
      {"[a](http://h.example)", "Link('http://h.example','','a')"},
      {"[a] (http://h.example)", "Link('http://h.example','','a')"},
      {"[a]\n(http://h.example)", "Link('http://h.example','','a')"},
      {"[a](http://h.example \"T\")", "Link('http://h.example','T','a')"},
      {"[a](http://h.example 'T\")", "Link('http://h.example','T','a')"},
      {"[a](http://h.example \"T\"  )", "Link('http://h.example','T','a')"},
      {"[a](http://h.example \"T\" z)", "Link('http://h.example \"T\" z','','a')"},
      {"[a](x \"\")", "Link('x','','a')"},
      {"[a](x \")", "Link('x','','a')"},
      {"[a](<http://h.example>)", "Link('http://h.example','','a')"},
      {"[a]( <x> )", "Link('x','','a')"},
      {"[a](b(c)d)", "Link('b(c)d','','a')"},
      {"[a](b\\)c)", "Link('b)c','','a')"},
      {"[a](it's)", "Link('it's','','a')"},
      {"[a](x y)", "Link('x y','','a')"},
      {"[a]()", "[a]()"},
      {"[a](  )", "[a](  )"},
      {"[a](\\)", "[a]()"},  // the escaped ")" leaves the parenthesis open
      {"[a](<>)", "[a](<>)"},
      {"[](x)", "[](x)"},
      {"[a](x", "[a](x"},
      {"[a](x \"T", "[a](x \"T"},
      {"[a](b(c)", "[a](b(c)"},
      {"[a", "[a"},
      {"[a]", "[a]"},
      {"Read [the\\]docs](x)", "Read Link('x','','the]docs')"},
      {"[*a* `b`](x)", "Link('x','','Emphasis('a') CodeSpan('b')')"},
      {"[x [a](b)](c)", "Link('c','','x Link('b','','a')')"},
      {"[a](x)[b](y)", "Link('x','','a')Link('y','','b')"},
  };
  // This parser has no references defined, so a bracket without a destination can only stay text.
  SpanParser sp;
  expectSpans(sp, std::begin(cases), std::end(cases));
}

// An image is the link form preceded by "!". Its alt text is passed through raw, and an empty
// destination again leaves the text as it stands.
TEST(InlineLinkTest, Images) {
  const Case cases[] = {
      {"![](x.png)", "Image('x.png','','')"},
      {"![a](x.png \"T\")", "Image('x.png','T','a')"},
      {"![*a*](x.png)", "Image('x.png','','*a*')"},  // alt text is not rendered
      {"x ![a](\\x.png)", "x Image('x.png','','a')"},
      {"![a]()", "![a]()"},
  };
  SpanParser sp;
  expectSpans(sp, std::begin(cases), std::end(cases));
  // The call list shows NormalText('!') before Image, while the buffer holds only the Image token.
  // The "!" written by NormalText is taken back off the buffer before the image is emitted.
  EXPECT_EQ(sp.run("![a](x.png)").calls,
            (std::vector<std::string>{"NormalText('!')", "Image('x.png','','a')"}));
}

// Ids are matched without regard to case. "[x][]" and a bare "[x]" use the link text itself as the
// id. A line end inside the id, with or without a space before it, matches a definition that has a
// single space there, while the link content keeps the line end. A definition with an empty link
// still leaves the brackets as text.
TEST(InlineLinkTest, ReferenceForms) {
  SpanParser sp;
  // define() writes straight into refs, bypassing definition parsing, so these keys are stored
  // exactly as given, already in lower case.
  sp.define("b", "/b", "T");
  sp.define("z", "/z");
  sp.define("two words", "/w");
  sp.define("empty", "");
  const Case cases[] = {
      {"[a][b]", "Link('/b','T','a')"},
      {"[a][B]", "Link('/b','T','a')"},
      {"[a] [b]", "Link('/b','T','a')"},
      {"[a]\n[b]", "Link('/b','T','a')"},
      {"[b][]", "Link('/b','T','b')"},
      {"[b]", "Link('/b','T','b')"},
      {"[b] x", "Link('/b','T','b') x"},
      {"[a]", "[a]"},
      {"[a][c]", "[a][c]"},
      {"[a]\n[z]", "Link('/z','','a')"},
      {"[two\nwords][]", "Link('/w','','two\\nwords')"},
      {"[two \nwords][]", "Link('/w','','two\\nwords')"},
      {"[two\nwords]", "Link('/w','','two\\nwords')"},
      {"[a][empty]", "[a][empty]"},
      {"![logo][b]", "Image('/b','T','logo')"},
      {"[a][^b]", "[a][^b]"},  // a second bracket with "^" is no reference
      {"[a][b", "[a][b"},
  };
  expectSpans(sp, std::begin(cases), std::end(cases));
}

TEST(InlineLinkTest, OverrideAlternativeText) {
  SpanParser sp;
  // The override returns a record and a claimed flag. A record replaces the document's definition,
  // a claim with no record hides it, and a decline falls back to refs.
  sp.p.refOverride = [](std::string_view id) -> std::pair<std::optional<Reference>, bool> {
    if (id == "gone") return {std::nullopt, true};
    if (id == "r" || id == "two\nlines" || id == "two lines") {
      return {Reference{"/r", "", "ALT"}, true};
    }
    return {std::nullopt, false};
  };
  // "gone" is defined in the document only to show that the override's claim hides the definition.
  sp.define("gone", "/doc");
  const Case cases[] = {
      {"[r][]", "Link('/r','','ALT')"},  // only the empty-id form takes the text
      {"[x][r]", "Link('/r','','x')"},
      {"[r]", "Link('/r','','r')"},
      {"[two\nlines][]", "Link('/r','','two\\nlines')"},  // not when the text has a line end
      {"[gone]", "[gone]"},  // claimed without a record: no lookup in refs
  };
  expectSpans(sp, std::begin(cases), std::end(cases));
}

// With insideLink set, the "[a](b)" right after "x[" is left as text, while the same form after a
// space still links. Once the flag is cleared, the inner link is made and the outer "[" stays
// text.
TEST(InlineLinkTest, RefusalInsideLinkText) {
  SpanParser sp;
  sp.p.insideLink = true;
  EXPECT_EQ(sp.run("x[[a](b)").out, "x[[a](b)");
  EXPECT_EQ(sp.run("x [a](b)").out, "x Link('b','','a')");
  sp.p.insideLink = false;
  EXPECT_EQ(sp.run("x[[a](b)").out, "x[Link('b','','a')");
  // The flag is restored after the link text.
  EXPECT_EQ(sp.run("[x](y) http://h.example").out,
            "Link('y','','x') AutoLink('http://h.example',1)");
  // The link text is parsed with the flag changed, and it must be false again afterwards. The
  // AutoLink in the previous expectation depends on this as well.
  EXPECT_FALSE(sp.p.insideLink);
}

// Note numbers come from one counter on the parser, so they keep rising across run() calls: 1 and
// 2 here, 3 to 8 further down.
TEST(InlineLinkTest, Footnotes) {
  SpanParser sp(EXTENSION_SET_LORIX | EXTENSION_FOOTNOTES);
  sp.defineNote("n", "the note\n");
  EXPECT_EQ(sp.run("a[^n] b[^n]").out, "aFootnoteRef('n',1) bFootnoteRef('n',2)");
  // notes holds one entry per reference. Both entries point to the same record, whose noteId ends
  // up with the latest number, 2.
  ASSERT_EQ(sp.p.notes.size(), 2u);
  EXPECT_EQ(sp.p.notes[0], sp.p.notes[1]);
  EXPECT_EQ(sp.p.notes[1]->noteId, 2);

  // An inline note "^[...]" is named from a slug of its text. An empty one is named "footnote-"
  // plus its number.
  EXPECT_EQ(sp.run("x^[some text] ^[]").out,
            "xFootnoteRef('some-text',3) FootnoteRef('footnote-4',4)");
  ASSERT_EQ(sp.p.notes.size(), 4u);
  // The inline note's record keeps the unslugged text as its title.
  EXPECT_EQ(sp.p.notes[2]->title, "some text");
  // The name is cut shorter than the full slug of a long text.
  EXPECT_EQ(sp.run("^[a very long note text here]").out, "FootnoteRef('a-very-long-note',5)");

  EXPECT_EQ(sp.run("[^missing]").out, "[^missing]");
  EXPECT_EQ(sp.run("![^n]").out, "!FootnoteRef('n',6)");
  // A note takes neither a destination nor a second bracket: what follows stays text.
  EXPECT_EQ(sp.run("[^n](x)").out, "FootnoteRef('n',7)(x)");
  EXPECT_EQ(sp.run("^[t][q]").out, "FootnoteRef('t',8)[q]");
  // Inside link text a deferred note is refused.
  EXPECT_EQ(sp.run("[a [^n]](x)").out, "Link('x','','a [^n]')");

  // Default flags leave out EXTENSION_FOOTNOTES, so "^n" is an ordinary reference id here.
  SpanParser off;  // without the extension "^" is text and "[^n]" an ordinary bracket
  off.define("^n", "/n");
  EXPECT_EQ(off.run("^[x] [^n]").out, "^[x] Link('/n','','^n')");
}

// AutoLink kind 1 is used for scheme forms and kind 2 for single-"@" addresses. Other angle spans
// become raw tags, and a tag ends at its first ">" even inside a quoted attribute. "<!-->" and
// unclosed spans stay text.
TEST(InlineLinkTest, AngleBrackets) {
  const Case cases[] = {
      {"<http://h.example/a?b=c>", "AutoLink('http://h.example/a?b=c',1)"},
      {"<a@b>", "AutoLink('a@b',2)"},
      {"<a.b-c+d@x_y.z>", "AutoLink('a.b-c+d@x_y.z',2)"},
      {"<a@b@c>", "RawHtmlTag('<a@b@c>')"},
      {"<b>", "RawHtmlTag('<b>')"},
      {"</b>", "RawHtmlTag('</b>')"},
      {"<x:y>", "RawHtmlTag('<x:y>')"},
      {"</x:y>", "AutoLink('/x:y',1)"},
      {"<ab:c d>", "RawHtmlTag('<ab:c d>')"},
      {"<ab:>", "RawHtmlTag('<ab:>')"},
      {"<ab:c\\>d>", "AutoLink('ab:c>d',1)"},
      {"<ab:c", "<ab:c"},
      {"<a href=\"x\">", "RawHtmlTag('<a href=\"x\">')"},
      {"<a title=\"x>y\">", "RawHtmlTag('<a title=\"x>')y\">"},
      {"<!-- note -->", "RawHtmlTag('<!-- note -->')"},
      {"<!--->", "RawHtmlTag('<!--->')"},
      {"<!-->", "<!-->"},
      {"<!-- a", "<!-- a"},
      {"a < b", "a < b"},
      {"<3", "<3"},
      {"<", "<"},
      {"< b>", "< b>"},
  };
  SpanParser sp;
  expectSpans(sp, std::begin(cases), std::end(cases));
}

// unescapeText drops each backslash and keeps the byte after it. A trailing lone backslash is
// dropped, and "\\\\" yields one backslash.
TEST(InlineLinkTest, UnescapeText) {
  struct UCase {
    const char* in;
    const char* out;
  };
  const UCase cases[] = {{"a\\_b", "a_b"}, {"\\\\", "\\"}, {"a\\", "a"}, {"\\q", "q"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Buffer out;
    detail::unescapeText(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace markdown::testing
