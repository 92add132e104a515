// Block quotes, lists and definition lists.
#include <gtest/gtest.h>

#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

// Definition lists are added to the lorix set; only the cases that need them use it.
constexpr std::int64_t kDefs = kLorix | EXTENSION_DEFINITION_LISTS;

// Each case gives a name, the input, the extensions, and the exact string that blocks() records. A
// blank line between two quote lines keeps one quote with two paragraphs, but a blank line
// followed by unquoted text ends it.
const BlockCase kQuotes[] = {
    {"lazy line", "> a\nb\n", kLorix, "BlockQuote('Paragraph(){a\\nb}')"},
    {"blank line between quote lines", "> a\n\n> b\n", kLorix,
     "BlockQuote('Paragraph(){a}Paragraph(){b}')"},
    {"blank lines between quote lines", "> a\n\n\n> b\n", kLorix,
     "BlockQuote('Paragraph(){a}Paragraph(){b}')"},
    {"blank line ends the quote", "> a\n\nb\n", kLorix,
     "BlockQuote('Paragraph(){a}')Paragraph(){b}"},
    {"no space after the mark", ">a\n", kLorix, "BlockQuote('Paragraph(){a}')"},
    {"three spaces before the mark", "   > a\n", kLorix, "BlockQuote('Paragraph(){a}')"},
    {"four spaces are code", "    > a\n", kLorix, "BlockCode('> a\\n','')"},
    {"nested", "> > a\n> b\n", kLorix, "BlockQuote('BlockQuote('Paragraph(){a\\nb}')')"},
    {"fence taken whole", "> ```\n\nx\n```\nafter\n", kLorix,
     "BlockQuote('BlockCode('\\nx\\n','')Paragraph(){after}')"},
    {"fence opening after text", "> a ~~~\n\n~~~\n", kLorix,
     "BlockQuote('Paragraph(){a ~~~}Paragraph(){~~~}')"},
    {"unclosed fence in a quote", "> ```\n\nx\n", kLorix,
     "BlockQuote('Paragraph(){```}')Paragraph(){x}"},
};

// Shares the single recorded-output check below across every case in kQuotes.
class Quotes : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Quotes, Recorded) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Quote, Quotes, ::testing::ValuesIn(kQuotes));

// In these cases the List flag is 16 for bullet lists, 17 for ordered lists and 18 for definition
// lists, so a change of list kind shows up as a new List.
const BlockCase kLists[] = {
    {"tight", "- a\n- b\n", kLorix, "List(16){ListItem('a',16)ListItem('b',32)}"},
    {"loose", "- a\n\n- b\n", kLorix,
     "List(16){ListItem('Paragraph(){a}',24)ListItem('Paragraph(){b}',40)}"},
    {"number joins a bullet list", "- a\n1. b\n", kLorix,
     "List(16){ListItem('a',16)ListItem('b',32)}"},
    {"number after blank line starts a new list", "- a\n\n1. b\n", kLorix,
     "List(16){ListItem('a',48)}List(17){ListItem('b',49)}"},
    {"bullet after blank line ends an ordered list", "1. a\n\n- b\n", kLorix,
     "List(17){ListItem('a',49)}List(16){ListItem('b',48)}"},
    {"other bullet after blank line continues", "- a\n\n+ b\n", kLorix,
     "List(16){ListItem('Paragraph(){a}',24)ListItem('Paragraph(){b}',40)}"},
    {"ordered from seven", "7. a\n8. b\n", kLorix, "List(17){ListItem('a',17)ListItem('b',33)}"},
    {"nested list", "- a\n  - b\n", kLorix,
     "List(16){ListItem('a\\nList(16){ListItem('b',48)}',48)}"},
    {"rule line is lazy", "- a\n* * *\n", kLorix, "List(16){ListItem('a\\n* * *',48)}"},
    {"lazy line", "- a\nb\n", kLorix, "List(16){ListItem('a\\nb',48)}"},
    {"blank line then text ends the list", "- a\n\nb\n", kLorix,
     "List(16){ListItem('a',48)}Paragraph(){b}"},
    {"indented paragraph stays", "- a\n\n    b\n", kLorix,
     "List(16){ListItem('Paragraph(){a}Paragraph(){b}',56)}"},
    {"block content carries to later items", "- a\n- b\n\n    c\n- d\n", kLorix,
     "List(16){ListItem('a',16)ListItem('Paragraph(){b}Paragraph(){c}',8)"
     "ListItem('Paragraph(){d}',40)}"},
    {"header line makes blocks", "- a\n# h\n", kLorix,
     "List(16){ListItem('Paragraph(){a}Header(1,''){h}',56)}"},
    {"header after blank line ends the list", "- a\n\n# h\n", kLorix,
     "List(16){ListItem('a',48)}Header(1,''){h}"},
    {"colon item without the extension", "- a\n: x\n", kLorix,
     "List(16){ListItem('a',16)ListItem('x',32)}"},
    {"fence after blank line, two spaces", "- item\n\n  ```\n  code\n  ```\n", kLorix,
     "List(16){ListItem('item',48)}BlockCode('  code\\n','')"},
    {"fence after blank line, four spaces", "- item\n\n    ```\n    code\n    ```\n", kLorix,
     "List(16){ListItem('Paragraph(){item}BlockCode('code\\n','')',56)}"},
    {"definition list", "T1\n: d1\n\nT2\n: d2\n", kDefs,
     "List(18){ListItem('T1',22)ListItem('d1',2)ListItem('T2',6)ListItem('d2',34)}"},
    {"definition list ends", "T\n: d\n\nx\n", kDefs,
     "List(18){ListItem('T',22)ListItem('d',34)}Paragraph(){x}"},
    {"colon at a block start", ": d\n", kDefs, "List(18){ListItem('d',50)}"},
};

class Lists : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Lists, Recorded) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(blocks(c.markdown, c.extensions), c.expected);
}

INSTANTIATE_TEST_SUITE_P(List, Lists, ::testing::ValuesIn(kLists));

// Without a blank line before it, a fence is not a block inside the item.
TEST(Lists, FenceWithoutBlankLineIsItemText) {
  // The lines join the item's span text, where the backtick runs make a code span.
  EXPECT_EQ(blocks("- item\n  ```\n  code\n  ```\n", kLorix),
            "List(16){ListItem('item\\nCodeSpan('\\ncode\\n')',48)}");
}

// This renderer never calls the text callback, so item content is never rendered; the parser must
// still move past each list instead of stopping there, and only the list wrappers appear.
TEST(Lists, RendererThatSkipsTheCallbackCannotStallTheParser) {
  struct Skipping : RecordingRenderer {
    void List(Buffer& out, TextCallback, std::int64_t flags) override {
      out += "List(" + std::to_string(flags) + ")";
    }
  } r;
  Options opts;
  opts.Extensions = kDefs;
  EXPECT_EQ(MarkdownOptions("- a\n- b\n\nc\n: d\n", &r, opts),
            "DocumentHeader()List(16)List(16)List(18)List(18)DocumentFooter()");
}

// The same document as the first rendering case, shown here as the block tree instead of terminal
// output.
TEST(Lists, WorkedExample) {
  EXPECT_EQ(blocks("# Title\n\nHello world.\n\n- one\n- two\n", kLorix),
            "Header(1,''){Title}Paragraph(){Hello world.}"
            "List(16){ListItem('one',16)ListItem('two',32)}");
}

}  // namespace
}  // namespace markdown::testing
