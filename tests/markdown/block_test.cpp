// Block dispatch, headers, rules, title blocks and paragraph end rules.
#include "block.h"

#include <gtest/gtest.h>

#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

// With space headers, '#' must be followed by a space to open a header, so "#Title" stays a
// paragraph.
constexpr std::int64_t kSpace = EXTENSION_SPACE_HEADERS;
constexpr std::int64_t kDefs = EXTENSION_DEFINITION_LISTS;

// With flags 0, "#######x" caps the level at six and keeps the seventh '#' as text. A header of
// only spaces records nothing. A header id in braces ends the header, and the rest of the line
// becomes a paragraph.
const BlockCase kCases[] = {
    {"empty input", "", kLorix, ""},
    {"closed header", "# Title #\n", kLorix, "Header(1,''){Title}"},
    {"level six", "###### x\n", kLorix, "Header(6,''){x}"},
    {"seven marks count six", "#######x\n", 0, "Header(6,''){#x}"},
    {"no space, space headers", "#Title\n", kSpace, "Paragraph(){#Title}"},
    {"no space", "#Title\n", 0, "Header(1,''){Title}"},
    {"seven marks, space headers", "####### x\n", kSpace, "Paragraph(){####### x}"},
    {"empty header text", "# #\nx\n", kLorix, "Paragraph(){x}"},
    {"header of spaces", "#    \n", kLorix, ""},
    {"explicit id ends the header", "# Title {#top} more\n", EXTENSION_HEADER_IDS,
     "Header(1,'top'){Title}Paragraph(){more}"},
    {"explicit id needs the flag", "# Title {#top}\n", 0, "Header(1,''){Title {#top}}"},
    {"auto id", "## Hello, World!\n", EXTENSION_AUTO_HEADER_IDS,
     "Header(2,'hello-world'){Hello, World!}"},
    {"explicit id wins over auto", "# A {#x}\n", EXTENSION_HEADER_IDS | EXTENSION_AUTO_HEADER_IDS,
     "Header(1,'x'){A}"},
    {"single '=' underline", "Text\n=\n", kLorix, "Header(1,''){Text}"},
    {"dash underline beats rule", "Text\n---\n", kLorix, "Header(2,''){Text}"},
    {"underlined text trimmed", "  Text  \n==  \n", kLorix, "Header(1,''){Text}"},
    {"underline auto id", "Hi There\n--\n", EXTENSION_AUTO_HEADER_IDS,
     "Header(2,'hi-there'){Hi There}"},
    {"lines before the underlined one", "a\nb\n===\n", kLorix, "Paragraph(){a}Header(1,''){b}"},
    {"indented underline joins", "a\n ===\n", kLorix, "Paragraph(){a\n ===}"},
    {"rule at block start", "---\n", kLorix, "HRule()"},
    {"spaced rule ends paragraph", "Text\n- - -\n", kLorix, "Paragraph(){Text}HRule()"},
    {"rules", "***\n\n- - -\n\n   _ _ _\n", kLorix, "HRule()HRule()HRule()"},
    {"not rules", "**\n\n-- x\n", kLorix, "Paragraph(){**}Paragraph(){-- x}"},
    {"header ends paragraph", "a\n# h\n", kLorix, "Paragraph(){a}Header(1,''){h}"},
    {"list line continues paragraph", "a\n* item\n", kLorix, "Paragraph(){a\n* item}"},
    {"list after blank line", "a\n\n* item\n", kLorix,
     "Paragraph(){a}List(16){ListItem('item',48)}"},
    {"quote, code, table lines continue", "a\n> q\n    c\n| x | y |\n", kLorix,
     "Paragraph(){a\n> q\n    c\n| x | y |}"},
    {"no empty line before block", "a\n- b\n", EXTENSION_NO_EMPTY_LINE_BEFORE_BLOCK,
     "Paragraph(){a}List(16){ListItem('b',48)}"},
    {"no empty line before quote", "a\n> b\n", EXTENSION_NO_EMPTY_LINE_BEFORE_BLOCK,
     "Paragraph(){a}BlockQuote('Paragraph(){b}')"},
    {"complete fence ends paragraph", "a\n```\nx\n```\n", kLorix,
     "Paragraph(){a}BlockCode('x\\n','')"},
    {"unclosed fence continues paragraph", "a\n```\nx\n", kLorix, "Paragraph(){a\n```\nx}"},
    {"lax html ends paragraph", "a\n<div>x</div>\n", EXTENSION_LAX_HTML_BLOCKS,
     "Paragraph(){a}BlockHtml('<div>x</div>')"},
    {"trailing spaces of the last line", "ab  \n", kLorix, "Paragraph(){ab}"},
    {"leading spaces dropped", "   ab\n", kLorix, "Paragraph(){ab}"},
    {"title block", "% T\n% A\nx\n", EXTENSION_TITLEBLOCK, "TitleBlock('% T\\n% A')Paragraph(){x}"},
    {"percent without the flag", "% T\n", 0, "Paragraph(){% T}"},
    {"definition after two lines", "a\nb\n: c\n", kDefs,
     "Paragraph(){a}List(18){ListItem('b',22)ListItem('c',34)}"},
    {"definition after blank line", "a\nb\n\n: c\n", kDefs,
     "Paragraph(){a}List(18){ListItem('b',30)ListItem('Paragraph(){c}',42)}"},
    {"definition of a first line", "b\n: c\nd\n", kDefs,
     "List(18){ListItem('b',22)ListItem('c\\nd',34)}"},
};

class BlockCases : public ::testing::TestWithParam<BlockCase> {};

// The case name is streamed on failure, since the parameter index alone does not identify the
// case.
TEST_P(BlockCases, RecordsTheBlocks) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Dispatch, BlockCases, ::testing::ValuesIn(kCases));

// "# C\#": the escaped '#' is text, not a closing mark, and renders as "C#". "# C\\#": the two
// backslashes are one escaped backslash, so the last '#' is a closing mark and is dropped, leaving
// "C\".
TEST(Headers, EscapedClosingMarkStays) {
  // An escaped '#' is header text; the span parser renders its escape as '#'. After an escaped
  // backslash the '#' is a closing mark again.
  EXPECT_EQ(blocks("# C\\#\n", kLorix), "Header(1,''){C#}");
  EXPECT_EQ(blocks("# C\\\\#\n", kLorix), "Header(1,''){C\\}");
}

// Without the lax flag, HTML lines join the paragraph and reach the span parser, which records
// each tag as RawHtmlTag.
TEST(Paragraphs, HtmlLinesContinueWithoutTheLaxFlag) {
  // No HTML block inside a paragraph: the tags reach the span parser as raw tags.
  EXPECT_EQ(blocks("a\n<div>\nx\n</div>\n", kLorix),
            "Paragraph(){a\nRawHtmlTag('<div>')\nx\nRawHtmlTag('</div>')}");
}

// The id is taken from the raw text: the '*' marks and the punctuation drop out as separators,
// while the header body still renders Emphasis.
TEST(Headers, AutoIdIsMadeFromTheRawText) {
  EXPECT_EQ(blocks("## Hello, *World*!\n", EXTENSION_AUTO_HEADER_IDS),
            "Header(2,'hello-world'){Hello, Emphasis('World')!}");
}

// In "a \nb  \n", the final two spaces are trimmed before span parsing and the single space after
// "a" is dropped, giving "a\nb". Two spaces after "a" instead make LineBreak().
TEST(Paragraphs, InnerTrailingSpacesReachTheSpanParser) {
  // The paragraph's final trailing spaces go before span parsing; those of an inner line reach
  // the span parser, which drops one and makes a line break of two or more.
  EXPECT_EQ(blocks("a \nb  \n", kLorix), "Paragraph(){a\nb}");
  EXPECT_EQ(blocks("a  \nb  \n", kLorix), "Paragraph(){aLineBreak()b}");
}

// anchorName lower-cases letters, including non-ASCII ones, and keeps number characters such as
// superscript two and fractions. Each run of other bytes, including the invalid 0xff, becomes one
// '-'. Separators at either end are dropped, so all-punctuation or empty input gives "".
TEST(AnchorName, KeepsLettersAndNumbersLowerCased) {
  struct {
    std::string_view in, out;
  } cases[] = {
      {"Hello, World!", "hello-world"},
      {"  Ärger über Öl  ", "ärger-über-öl"},
      {"a--b", "a-b"},
      {"ΣΑΣ 2²", "σασ-2²"},
      {"½ and Ⅻ", "½-and-ⅻ"},
      {"a\xff"
       "b",
       "a-b"},
      {"***", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::anchorName(c.in), c.out) << c.in;
}

// For example, nestedQuotes(3) is ">>> deep\n".
std::string nestedQuotes(int depth) {
  return std::string(static_cast<std::size_t>(depth), '>') + " deep\n";
}

// The first pass wraps the innermost level: wrapInQuotes("x", 2) gives
// "BlockQuote('BlockQuote('x')')".
std::string wrapInQuotes(std::string inner, int depth) {
  for (int k = 0; k < depth; ++k) inner = "BlockQuote('" + inner + "')";
  return inner;
}

// Three limits show here: at 14 levels the text survives, at 15 only the paragraph call remains,
// and at 16 the innermost quote records no content.
TEST(NestingLimit, DeepQuotes) {
  // Fourteen quotes: the innermost paragraph still shows its text.
  EXPECT_EQ(blocks(nestedQuotes(14), kLorix), wrapInQuotes("Paragraph(){deep}", 14));
  // Fifteen: the paragraph's spans would be parsed at depth 17, so it renders no text.
  EXPECT_EQ(blocks(nestedQuotes(15), kLorix), wrapInQuotes("Paragraph(){}", 15));
  // Sixteen: the innermost quote's content is refused altogether.
  EXPECT_EQ(blocks(nestedQuotes(16), kLorix), wrapInQuotes("", 16));
}

// Even 50,000 quote marks record exactly sixteen quote levels with empty content.
TEST(NestingLimit, ThousandsOfQuoteMarksStayBounded) {
  std::string md(50000, '>');
  md += " x\n";
  EXPECT_EQ(blocks(md, kLorix), wrapInQuotes("", 16));
}

}  // namespace
}  // namespace markdown::testing
