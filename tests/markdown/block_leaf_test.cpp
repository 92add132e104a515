// HTML blocks and code blocks, indented and fenced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// kLax adds lax HTML blocks to kLorix, so a block's closing tag need not be followed by a blank
// line: in the "lax: no blank line needed" case "more" becomes its own paragraph, while under
// kLorix the same input makes no HTML block at all.
constexpr std::int64_t kLax = kLorix | EXTENSION_LAX_HTML_BLOCKS;

// Each case gives a name, the input, the extension flags and the expected renderer recording.
// Inside a quoted block argument a newline is recorded as backslash-n, while paragraph text in
// braces keeps real newlines. A comment block may span a blank line and keeps the spaces after
// "-->".
const BlockCase kHtmlBlocks[] = {
    {"element and blank line", "<div>\ntext\n</div>\n\nafter\n", kLorix,
     "BlockHtml('<div>\\ntext\\n</div>')Paragraph(){after}"},
    {"element on the last line", "<div>x</div>\n", kLorix, "BlockHtml('<div>x</div>')"},
    {"inner closing tag not followed by a blank line", "<div>\n<div>a</div>\n</div>\n\n", kLorix,
     "BlockHtml('<div>\\n<div>a</div>\\n</div>')"},
    {"closing tag mid-line", "<p>a</p>\n\n", kLorix, "BlockHtml('<p>a</p>')"},
    {"lax: no blank line needed", "<div>\ntext\n</div>\nmore\n", kLax,
     "BlockHtml('<div>\\ntext\\n</div>')Paragraph(){more}"},
    {"comment", "<!-- note -->\n", kLorix, "BlockHtml('<!-- note -->')"},
    {"empty comment", "<!---->\n", kLorix, "BlockHtml('<!---->')"},
    {"comment over lines", "<!-- a\n\nb -->  \nc\n", kLorix,
     "BlockHtml('<!-- a\\n\\nb -->  ')Paragraph(){c}"},
    {"hr", "<hr>\n", kLorix, "BlockHtml('<hr>')"},
    {"HR/", "<HR/>\n", kLorix, "BlockHtml('<HR/>')"},
    {"hr with attribute", "<hr class=x>\n", kLorix, "BlockHtml('<hr class=x>')"},
    {"CDATA", "<![CDATA[ a ]]>\n", kLorix, "BlockHtml('<![CDATA[ a ]]>')"},
    {"cdata lower case", "<![cdata[ a\nb ]]>\n", kLorix, "BlockHtml('<![cdata[ a\\nb ]]>')"},
};

// The fixture holds no state; it only lets TEST_P run once per BlockCase.
class HtmlBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(HtmlBlocks, Recognised) {
  const BlockCase& c = GetParam();
  // The whole recording is compared, so a case fails on any extra, missing or reordered block, not
  // just on the HTML block.
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Html, HtmlBlocks, ::testing::ValuesIn(kHtmlBlocks));

// Inputs that must not make an HTML block under kLorix. They cover text after a closer, case
// changes in tag names, inline tags such as span, ins and del, unclosed comments and CDATA, and an
// hr split over lines. Only the absence of BlockHtml is checked, not what the text becomes.
TEST(HtmlBlocks, NotBlocks) {
  const char* cases[] = {
      "<div>\ntext\n</div>\nmore\n",  // no blank line after the closing tag
      "<div>\ntext\n</div> x\n\n",    // text after the closing tag
      "<div>\ntext\n</DIV>\n\n",      // closing tag in another case
      "<DIV>\nx\n</DIV>\n\n",         // tag names are lower case
      "<Div>\nx\n</Div>\n\n",
      "<span>\nx\n</span>\n\n",
      "<ins>\nx\n</ins>\n\n",
      "<del>\nx\n</del>\n\n",
      "<!-- note --> x\n",
      "<!-->\n",
      "<!-- never closed\n\n",
      "<hr\nclass=x>\n",
      "<hrx>\n",
      "<hr> x\n",
      "<![CDATA[ a ]]> b\n",
      "<![CDATA[ never closed\n",
  };
  // The input is streamed into the failure message so the failing case can be told apart.
  for (const char* md : cases) {
    EXPECT_THAT(blocks(md, kLorix), Not(HasSubstr("BlockHtml"))) << md;
  }
}

// BlockCode records the code text, then the language. Indented code loses exactly four spaces. A
// fence closes only on a line with its own marker, so "```" and "`````" stay code inside a "````"
// fence. With flags 0, fences are not recognised and the text is one paragraph.
const BlockCase kCodeBlocks[] = {
    {"indented with blank line", "    a\n\n    b\n", kLorix, "BlockCode('a\\n\\nb\\n','')"},
    {"extra indentation stays", "      x\n", kLorix, "BlockCode('  x\\n','')"},
    {"trailing blank lines consumed", "    a\n\n  \npara\n", kLorix,
     "BlockCode('a\\n','')Paragraph(){para}"},
    {"fence with language", "```go\nx\n```\n", kLorix, "BlockCode('x\\n','go')"},
    {"longer marker", "````\na\n```\n`````\n````\n", kLorix, "BlockCode('a\\n```\\n`````\\n','')"},
    {"braced info", "``` { go extra }\nx\n```\n", kLorix, "BlockCode('x\\n','go extra')"},
    {"tildes", "~~~\nx\n```\n~~~\n", kLorix, "BlockCode('x\\n```\\n','')"},
    {"closing fence with spaces", "```\nx\n```  \n", kLorix, "BlockCode('x\\n','')"},
    {"closing fence with text is code", "```\nx\n```y\n```\n", kLorix,
     "BlockCode('x\\n```y\\n','')"},
    {"three spaces still a fence", "   ```\n x\n   ```\n", kLorix, "BlockCode(' x\\n','')"},
    {"four spaces are indented code", "    ```\n    x\n    ```\n", kLorix,
     "BlockCode('```\\nx\\n```\\n','')"},
    {"adjacent fences", "```\n```\n", kLorix, "BlockCode('','')"},
    {"tab kept inside fence", "```\n\tx\n```\n", kLorix, "BlockCode('\tx\\n','')"},
    {"fence text is not a reference", "```\n[a]: /x\n```\n", kLorix, "BlockCode('[a]: /x\\n','')"},
    {"fence needs the flag", "~~~\nx\n~~~\n", 0, "Paragraph(){~~~\nx\n~~~}"},
};

class CodeBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CodeBlocks, Recognised) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected);
}

// Same comparison as for HTML blocks, run over every entry of kCodeBlocks.
INSTANTIATE_TEST_SUITE_P(Code, CodeBlocks, ::testing::ValuesIn(kCodeBlocks));

// Inputs that must not make a fenced block: a bad info string, a mismatched closer or a fence left
// open at the end. The CRLF entry is the exception and must make one.
TEST(CodeBlocks, NotFenced) {
  const char* cases[] = {
      "```go extra\nx\n```\n",  // two words outside braces
      "```{go\nx\n```\n",       // brace never closed
      "~~~\nx\n~~~~\n",         // tildes closed only by the same count
      "````\nx\n```\n",         // four backticks not closed by three
      "```\nx\n",               // unclosed at the end of the document
      "```\r\nx\r\n```\r\n",    // tolerated: the second pass sees LF line ends
  };
  for (const char* md : cases) {
    std::string got = blocks(md, kLorix);
    // Only the CRLF input contains a CR. Its code is expected with a plain LF ending, because line
    // ends are normalised before the block pass.
    if (std::string_view(md).find('\r') != std::string_view::npos) {
      EXPECT_EQ(got, "BlockCode('x\\n','')") << md;
    } else {
      // Every other input must record no BlockCode at all. This also rules out the text being read
      // as indented code.
      EXPECT_THAT(got, Not(HasSubstr("BlockCode"))) << md;
    }
  }
}

}  // namespace
}  // namespace markdown::testing
