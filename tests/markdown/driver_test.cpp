// The document driver: first pass (line ends, tabs, fenced code, definitions), second pass
// (document operations, footnotes section, nesting limit) and the public entry.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "markdown/markdown.h"
#include "parser.h"
#include "tests/markdown/recording_renderer.h"

namespace markdown {
namespace {

using testing::RecordingRenderer;

std::string render(std::string_view in, std::int64_t ext) {
  RecordingRenderer r;
  return MarkdownOptions(in, &r, Options{ext, {}});
}

std::string firstPassOf(std::string_view in, std::int64_t ext) {
  detail::parser p;
  p.flags = ext;
  return detail::firstPass(p, in);
}

// The first pass made in the text's own buffer, with `spare` bytes of capacity beyond it.
std::string firstPassInPlaceOf(std::string_view in, std::int64_t ext, std::size_t spare) {
  detail::parser p;
  p.flags = ext;
  std::string text;
  text.reserve(in.size() + spare);
  text.assign(in);
  detail::firstPassInPlace(p, text);
  return text;
}

TEST(FirstPassTest, LineEndsTabsAndDefinitions) {
  struct Case {
    const char* name;
    std::string in;
    std::int64_t ext;
    std::string want;
  };
  const std::int64_t F = EXTENSION_FENCED_CODE;
  const Case cases[] = {
      {"empty", "", 0, "\n"},
      {"final line end added", "a", 0, "a\n"},
      {"cr lf, lone cr", "a\r\nb\rc", 0, "a\nb\nc\n"},
      {"lf then cr is two line ends", "a\n\rb", 0, "a\n\nb\n"},
      {"blank lines kept", "a\n\n\nb\n", 0, "a\n\n\nb\n"},
      {"leading tab", "\tcode", 0, "    code\n"},
      {"leading tab, width 8", "\tcode", EXTENSION_TAB_SIZE_EIGHT, "        code\n"},
      {"leading tabs then text", "\t\tx", 0, "        x\n"},
      {"tab after text", "ab\tc", 0, "ab  c\n"},
      {"tab at a stop", "abcd\te", 0, "abcd    e\n"},
      {"tabs in the middle", "\t\ta\tb", 0, "        a   b\n"},
      {"two-byte character is one column", "\xc3\xa9\tx", 0, "\xc3\xa9   x\n"},
      {"four-byte character is one column", "\xf0\x9f\x98\x80\tx", 0, "\xf0\x9f\x98\x80   x\n"},
      {"invalid byte is one column", "\xff\xfe\tx", 0, "\xff\xfe  x\n"},
      {"cut sequence is one column per byte", "\xe2\x82\tx", 0, "\xe2\x82  x\n"},
      {"tab kept inside fenced code", "```\n\tx\n```\n", F, "```\n\tx\n```\n"},
      {"tab expanded without the extension", "```\n\tx\n```\n", 0, "```\n    x\n```\n"},
      {"tab expanded after the fence", "```\n```\n\tx\n", F, "```\n```\n    x\n"},
      {"unclosed fence: tabs expanded", "```\n\tx\n", F, "```\n    x\n"},
      {"cr lf fence is not tracked", "```\r\n\tx\r\n```\r\n", F, "```\n    x\n```\n"},
      {"definition inside fenced code stays", "```\n[a]: /x\n```\n", F, "```\n[a]: /x\n```\n"},
      {"definition becomes a blank line", "a\n[x]: /u\nb\n", 0, "a\n\nb\n"},
      {"definition with cr lf", "a\r\n[x]: /u\r\nb\r\n", 0, "a\n\nb\n"},
      {"title on the next line: one blank line", "[a]: /x\n  (T)\nb\n", 0, "\nb\n"},
      {"definition at the end without line end", "a\n[x]: /u", 0, "a\n"},
      {"only a definition", "[x]: /u", 0, "\n"},
      {"not a definition keeps its tabs expanded", "[x]: /u\tjunk", 0, "[x]: /u junk\n"},
      {"footnote leaves nothing", "[^n]: text\n    more\n\nafter\n", EXTENSION_FOOTNOTES,
       "after\n"},
      {"footnote syntax without the extension", "[^n]: text\n", 0, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string want = RecordingRenderer::quote(c.want);
    EXPECT_EQ(RecordingRenderer::quote(firstPassOf(c.in, c.ext)), want);
    // In place: without spare capacity (the buffer grows) and with plenty.
    EXPECT_EQ(RecordingRenderer::quote(firstPassInPlaceOf(c.in, c.ext, 0)), want);
    EXPECT_EQ(RecordingRenderer::quote(firstPassInPlaceOf(c.in, c.ext, 64)), want);
  }
}

// Changes before and after long stretches that stay, with tabs both expanded and kept: the
// lines written in place must never overtake the bytes still to be read.
TEST(FirstPassTest, InPlaceMatchesTheCopy) {
  std::string in;
  for (int i = 0; i < 300; ++i) {
    in += "\t\tindented " + std::to_string(i) + "\tx\r\n";
    in += "[r" + std::to_string(i) + "]: /u\n";
    in += "```\n\tin code\t\n```\n";
    in += std::string(static_cast<std::size_t>(i % 7), '\t') + "plain line\n\n";
  }
  for (std::int64_t ext : {std::int64_t{0}, EXTENSION_FENCED_CODE | EXTENSION_TAB_SIZE_EIGHT}) {
    const std::string want = firstPassOf(in, ext);
    for (std::size_t spare : {std::size_t{0}, in.size()}) {
      EXPECT_EQ(firstPassInPlaceOf(in, ext, spare), want) << "spare " << spare;
    }
  }
}

TEST(FirstPassTest, InPlaceKeepsTheBufferWhenItHasRoom) {
  detail::parser p;
  std::string text = "a\r\n[x]: /u\n\tb";
  text.reserve(text.size() + 8);  // 1 tab: 3 bytes, and the final line end
  const char* before = text.data();
  EXPECT_TRUE(detail::firstPassInPlace(p, text));
  EXPECT_EQ(text, "a\n\n    b\n");
  EXPECT_EQ(text.data(), before);

  std::string unchanged = "a\n\tb\n```\n\tc\n```\n";
  p.flags = EXTENSION_FENCED_CODE;
  EXPECT_TRUE(detail::firstPassInPlace(p, unchanged));
  std::string same = "a\n```\n\tc\n```\n";
  EXPECT_FALSE(detail::firstPassInPlace(p, same));
  EXPECT_EQ(same, "a\n```\n\tc\n```\n");
}

TEST(FirstPassTest, DefinitionInsideFenceIsNotStored) {
  detail::parser p;
  p.flags = EXTENSION_FENCED_CODE;
  detail::firstPass(p, "```\n[a]: /x\n```\n[b]: /y\n");
  EXPECT_EQ(p.refs.count("a"), 0u);
  EXPECT_EQ(p.refs.count("b"), 1u);
}

TEST(ExpandTabsTest, WritesTheLineAndAnswersItsEnd) {
  char out[16] = "> ";
  char* end = detail::expandTabs(out + 2, "a\tb", 8);
  EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(end - out)), "> a       b");
}

TEST(MarkdownOptionsTest, AbsentRendererGivesNothing) {
  EXPECT_EQ(MarkdownOptions("# Title\n", nullptr, Options{EXTENSION_SET_LORIX, {}}), "");
}

TEST(MarkdownOptionsTest, DocumentWithoutBlocks) {
  for (std::string in : {"", "\n", "\n\n  \n", "\r\n\r\n"}) {
    SCOPED_TRACE(RecordingRenderer::quote(in));
    RecordingRenderer r;
    EXPECT_EQ(MarkdownOptions(in, &r, Options{EXTENSION_SET_LORIX, {}}),
              "DocumentHeader()DocumentFooter()");
    EXPECT_EQ(r.calls(), (std::vector<std::string>{"DocumentHeader()", "DocumentFooter()"}));
  }
}

TEST(MarkdownOptionsTest, OperationOrder) {
  RecordingRenderer r;
  MarkdownOptions("# T\n\nA *b*.\n", &r, Options{EXTENSION_SET_LORIX, {}});
  const std::vector<std::string> want = {
      "DocumentHeader()", "Header(1,''){",
      "NormalText('T')",  "}",
      "Paragraph(){",     "NormalText('A ')",
      "NormalText('b')",  "Emphasis('b')",
      "NormalText('.')",  "}",
      "DocumentFooter()",
  };
  EXPECT_EQ(r.calls(), want);
}

TEST(MarkdownOptionsTest, Documents) {
  struct Case {
    const char* name;
    std::string in;
    std::int64_t ext;
    std::string want;  // between DocumentHeader() and DocumentFooter()
  };
  const Case cases[] = {
      {"line ends normalised", "a\r\nb\rc", 0, "Paragraph(){a\nb\nc}"},
      {"definition splits a paragraph", "a\n[x]: /u\nb\n", 0, "Paragraph(){a}Paragraph(){b}"},
      {"strike-through only with its bit", "~~a~~\n", 0, "Paragraph(){~~a~~}"},
      {"strike-through", "~~a~~\n", EXTENSION_STRIKETHROUGH, "Paragraph(){StrikeThrough('a')}"},
      {"bare link only with its bit", "see http://x.org\n", 0, "Paragraph(){see http://x.org}"},
      {"bare link", "see http://x.org\n", EXTENSION_AUTOLINK,
       "Paragraph(){see AutoLink('http://x.org',1)}"},
      {"reference link", "[a][Foo]\n\n[foo]: /x \"T\"\n", 0, "Paragraph(){Link('/x','T','a')}"},
      {"fenced code keeps its tab", "```go\n\tx\n```\n", EXTENSION_FENCED_CODE,
       "BlockCode('\tx\\n','go')"},
      {"fence-like definition stays code", "```\n[a]: /x\n```\n\n[a]\n", EXTENSION_FENCED_CODE,
       "BlockCode('[a]: /x\\n','')Paragraph(){[a]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.in, c.ext), "DocumentHeader()" + c.want + "DocumentFooter()");
  }
}

TEST(MarkdownOptionsTest, Footnotes) {
  const std::int64_t FN = EXTENSION_FOOTNOTES;
  struct Case {
    const char* name;
    std::string in;
    std::int64_t ext;
    std::string want;  // between DocumentHeader() and DocumentFooter()
  };
  const Case cases[] = {
      {"no reference, no section", "a\n\n[^n]: note\n", FN, "Paragraph(){a}"},
      {"one note", "a[^n]\n\n[^n]: note\n", FN,
       "Paragraph(){aFootnoteRef('n',1)}Footnotes(){FootnoteItem('n','note\\n',16)}"},
      {"note with blocks", "a[^n]\n\n[^n]: one\n\n    two\n", FN,
       "Paragraph(){aFootnoteRef('n',1)}"
       "Footnotes(){FootnoteItem('n','Paragraph(){one}Paragraph(){two}',24)}"},
      {"later notes carry no flags", "a[^x] b[^y]\n\n[^x]: one\n[^y]:\ttwo\n", FN,
       "Paragraph(){aFootnoteRef('x',1) bFootnoteRef('y',2)}"
       "Footnotes(){FootnoteItem('x','one\\n',16)FootnoteItem('y','two\\n',0)}"},
      {"referenced twice, listed twice", "a[^n] b[^n]\n\n[^n]: note\n", FN,
       "Paragraph(){aFootnoteRef('n',1) bFootnoteRef('n',2)}"
       "Footnotes(){FootnoteItem('n','note\\n',16)FootnoteItem('n','note\\n',0)}"},
      // A note that references itself is listed once: references met while the section is
      // rendered add no items.
      {"self reference ends", "a[^n]\n\n[^n]: see[^n]\n", FN,
       "Paragraph(){aFootnoteRef('n',1)}Footnotes(){FootnoteItem('n','seeFootnoteRef('n',2)\\n',16)"
       "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.in, c.ext), "DocumentHeader()" + c.want + "DocumentFooter()");
  }
}

// A large note referenced many times would make the section grow with the product of the
// two; past a budget the repeats are left out, the first listing of every note stays.
TEST(MarkdownOptionsTest, RepeatedLargeNoteIsBounded) {
  std::string body(200000, 'x');
  std::string in;
  for (int k = 0; k < 100; ++k) in += "[^big] ";
  in += "[^small]\n\n[^big]: " + body + "\n[^small]: tiny\n";
  std::string out = render(in, EXTENSION_FOOTNOTES);
  EXPECT_LT(out.size(), std::size_t{4} << 20);
  EXPECT_NE(out.find("FootnoteItem('small','tiny\\n',0)"), std::string::npos);
  EXPECT_NE(out.find("FootnoteItem('big','" + body + "\\n',16)"), std::string::npos);
}

TEST(MarkdownOptionsTest, NestingLimit) {
  struct Case {
    int depth;
    std::string innermost;
  };
  // Depth 14 renders the paragraph; at 15 its span parsing is refused; at 16 the innermost
  // quote's block parsing is.
  const Case cases[] = {
      {14, "BlockQuote('Paragraph(){x}')"},
      {15, "BlockQuote('Paragraph(){}')"},
      {16, "BlockQuote('')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string out =
        render(std::string(static_cast<std::size_t>(c.depth), '>') + " x\n", EXTENSION_SET_LORIX);
    EXPECT_NE(out.find(c.innermost), std::string::npos) << out;
    EXPECT_EQ(out.rfind("DocumentFooter()"), out.size() - 16);
  }
}

TEST(MarkdownOptionsTest, DeepNestingDoesNotOverflow) {
  // 50,000 levels of nesting in the source; the parser goes 16 deep and no further.
  constexpr int kUnits = 50000;
  auto times = [](std::string_view s, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += s;
    return r;
  };
  const struct {
    std::string unit, want;
  } cases[] = {
      // Sixteen block levels hold a quote each; the innermost quote's blocks are refused.
      {">", times("BlockQuote('", 15) + "BlockQuote('')" + times("')", 15)},
      // One list item: its text is span text, where "* " opens no emphasis and the final LF
      // is a hard line break.
      {"* ", "List(16){ListItem('" + times("* ", kUnits - 1) + "xLineBreak()',48)}"},
      // No bracket is closed: all of it is text.
      {"[", "Paragraph(){" + times("[", kUnits) + "x}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    std::string out = render(times(c.unit, kUnits) + "x\n", 0xFFFF);
    EXPECT_EQ(out, "DocumentHeader()" + c.want + "DocumentFooter()");
  }
}

TEST(SecondPassTest, UnbalancedNestingAbandonsTheConversion) {
  RecordingRenderer r;
  detail::parser p;
  p.r = &r;
  p.nesting = 1;  // as if an entry into the block parser had not been undone
  try {
    detail::secondPass(p, "a\n");
    ADD_FAILURE() << "no internal fault reported";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Nesting level did not end at zero");
  }
}

// Internal faults surface as std::logic_error; the library answers with an empty result
// instead of letting the exception end the embedding program.
TEST(MarkdownOptionsTest, InternalFaultAbandonsTheConversion) {
  struct Faulty : RecordingRenderer {
    void NormalText(Buffer&, std::string_view) override { throw std::logic_error("broken"); }
  } r;
  EXPECT_EQ(MarkdownOptions("a\n", &r, Options{EXTENSION_SET_LORIX, {}}), "");
  auto checked = ConvertMarkdown("a\n", &r, Options{EXTENSION_SET_LORIX, {}});
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), ConversionError::InternalFault);
  EXPECT_EQ(ConversionErrorText(checked.error()), "internal error");
  auto inPlace = ConvertMarkdownInPlace(std::string("a\n"), &r, Options{EXTENSION_SET_LORIX, {}});
  ASSERT_FALSE(inPlace.has_value());
  EXPECT_EQ(inPlace.error(), ConversionError::InternalFault);
}

// `doc` converted in a buffer of its own, with `spare` bytes of capacity beyond it, gives the
// bytes of its conversion as a borrowed text.
void expectInPlaceAsBorrowed(const std::string& doc, const Options& opts, std::size_t spare) {
  RecordingRenderer a;
  RecordingRenderer b;
  auto borrowed = ConvertMarkdown(doc, &a, opts);
  std::string own;
  own.reserve(doc.size() + spare);
  own.assign(doc);
  auto owned = ConvertMarkdownInPlace(std::move(own), &b, opts);
  ASSERT_TRUE(borrowed.has_value() && owned.has_value());
  EXPECT_EQ(*owned, *borrowed);
}

TEST(ConvertMarkdownInPlaceTest, SameDocumentAsFromABorrowedText) {
  const std::string doc = "# T\r\n\n\tcode\r\n\nSee [x].\n\n[x]: /u\n- a\tb";
  const Options opts{EXTENSION_SET_LORIX, {}};
  expectInPlaceAsBorrowed(doc, opts, 0);
  EXPECT_EQ(ConvertMarkdownInPlace(std::string(doc), nullptr, opts), std::string());
}

// Lone CRs become LFs in place: the text keeps its buffer and size, and an index of the bytes
// before (shared with the second pass when nothing changes) must not serve the new ones.
TEST(ConvertMarkdownInPlaceTest, RewrittenTextGetsAnIndexOfItsOwn) {
  // The first fence is searched for (and the index built) before the first CR is rewritten.
  expectInPlaceAsBorrowed("```\nx\n```\n\n```\rcode\r```\r", Options{EXTENSION_FENCED_CODE, {}},
                          64);
}

}  // namespace
}  // namespace markdown
