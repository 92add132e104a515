// HTML blocks and code blocks, indented and fenced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t kLax = kExt95 | EXTENSION_LAX_HTML_BLOCKS;

const BlockCase kHtmlBlocks[] = {
    {"element and blank line", "<div>\ntext\n</div>\n\nafter\n", kExt95,
     "BlockHtml('<div>\\ntext\\n</div>')Paragraph(){after}"},
    {"element on the last line", "<div>x</div>\n", kExt95, "BlockHtml('<div>x</div>')"},
    {"inner closing tag not followed by a blank line", "<div>\n<div>a</div>\n</div>\n\n", kExt95,
     "BlockHtml('<div>\\n<div>a</div>\\n</div>')"},
    {"closing tag mid-line", "<p>a</p>\n\n", kExt95, "BlockHtml('<p>a</p>')"},
    {"lax: no blank line needed", "<div>\ntext\n</div>\nmore\n", kLax,
     "BlockHtml('<div>\\ntext\\n</div>')Paragraph(){more}"},
    {"comment", "<!-- note -->\n", kExt95, "BlockHtml('<!-- note -->')"},
    {"empty comment", "<!---->\n", kExt95, "BlockHtml('<!---->')"},
    {"comment over lines", "<!-- a\n\nb -->  \nc\n", kExt95,
     "BlockHtml('<!-- a\\n\\nb -->  ')Paragraph(){c}"},
    {"hr", "<hr>\n", kExt95, "BlockHtml('<hr>')"},
    {"HR/", "<HR/>\n", kExt95, "BlockHtml('<HR/>')"},
    {"hr with attribute", "<hr class=x>\n", kExt95, "BlockHtml('<hr class=x>')"},
    {"CDATA", "<![CDATA[ a ]]>\n", kExt95, "BlockHtml('<![CDATA[ a ]]>')"},
    {"cdata lower case", "<![cdata[ a\nb ]]>\n", kExt95, "BlockHtml('<![cdata[ a\\nb ]]>')"},
};

class HtmlBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(HtmlBlocks, Recognised) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Html, HtmlBlocks, ::testing::ValuesIn(kHtmlBlocks));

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
  for (const char* md : cases) {
    EXPECT_THAT(blocks(md, kExt95), Not(HasSubstr("BlockHtml"))) << md;
  }
}

const BlockCase kCodeBlocks[] = {
    {"indented with blank line", "    a\n\n    b\n", kExt95, "BlockCode('a\\n\\nb\\n','')"},
    {"extra indentation stays", "      x\n", kExt95, "BlockCode('  x\\n','')"},
    {"trailing blank lines consumed", "    a\n\n  \npara\n", kExt95,
     "BlockCode('a\\n','')Paragraph(){para}"},
    {"fence with language", "```go\nx\n```\n", kExt95, "BlockCode('x\\n','go')"},
    {"longer marker", "````\na\n```\n`````\n````\n", kExt95, "BlockCode('a\\n```\\n`````\\n','')"},
    {"braced info", "``` { go extra }\nx\n```\n", kExt95, "BlockCode('x\\n','go extra')"},
    {"tildes", "~~~\nx\n```\n~~~\n", kExt95, "BlockCode('x\\n```\\n','')"},
    {"closing fence with spaces", "```\nx\n```  \n", kExt95, "BlockCode('x\\n','')"},
    {"closing fence with text is code", "```\nx\n```y\n```\n", kExt95,
     "BlockCode('x\\n```y\\n','')"},
    {"three spaces still a fence", "   ```\n x\n   ```\n", kExt95, "BlockCode(' x\\n','')"},
    {"four spaces are indented code", "    ```\n    x\n    ```\n", kExt95,
     "BlockCode('```\\nx\\n```\\n','')"},
    {"adjacent fences", "```\n```\n", kExt95, "BlockCode('','')"},
    {"tab kept inside fence", "```\n\tx\n```\n", kExt95, "BlockCode('\tx\\n','')"},
    {"fence text is not a reference", "```\n[a]: /x\n```\n", kExt95, "BlockCode('[a]: /x\\n','')"},
    {"fence needs the flag", "~~~\nx\n~~~\n", 0, "Paragraph(){~~~\nx\n~~~}"},
};

class CodeBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CodeBlocks, Recognised) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Code, CodeBlocks, ::testing::ValuesIn(kCodeBlocks));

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
    std::string got = blocks(md, kExt95);
    if (std::string_view(md).find('\r') != std::string_view::npos) {
      EXPECT_EQ(got, "BlockCode('x\\n','')") << md;
    } else {
      EXPECT_THAT(got, Not(HasSubstr("BlockCode"))) << md;
    }
  }
}

}  // namespace
}  // namespace markdown::testing
