// Pipe tables: header and separator rows, alignments, short and long body rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string th(std::string_view text, int align) {
  return "TableHeaderCell('" + std::string(text) + "'," + std::to_string(align) + ")";
}
std::string td(std::string_view text, int align) {
  return "TableCell('" + std::string(text) + "'," + std::to_string(align) + ")";
}
std::string row(std::string_view cells) { return "TableRow('" + std::string(cells) + "')"; }
std::string tbl(std::string_view header, std::string_view body, std::string_view cols) {
  return "Table('" + std::string(header) + "','" + std::string(body) + "',[" + std::string(cols) +
         "])";
}

TEST(Tables, Recognised) {
  struct {
    const char* md;
    std::string expected;
  } cases[] = {
      {"a | b\n--- | :-:\n1 | 2\n",
       tbl(row(th("a", 0) + th("b", 3)), row(td("1", 0) + td("2", 3)), "0,3")},
      {"| a | b |\n|---|---|\n", tbl(row(th("a", 0) + th("b", 0)), "", "0,0")},
      {"a|b\n:--|--:\n", tbl(row(th("a", 1) + th("b", 2)), "", "1,2")},
      {"a|b\n:-:|:-:\n", tbl(row(th("a", 3) + th("b", 3)), "", "3,3")},
      {"|a|\n|---|\n", tbl(row(th("a", 0)), "", "0")},
      {"a|\n---|---\n", tbl(row(th("a", 0) + th("", 0)), "", "0,0")},
      {"a|b\n---|---|\n", tbl(row(th("a", 0) + th("b", 0)), "", "0,0")},
      {"a|b\n---|---\n1|2|3\n4\n",
       tbl(row(th("a", 0) + th("b", 0)), row(td("1", 0) + td("2", 0)), "0,0") + "Paragraph(){4}"},
      {"a|b\n---|---\n1|\n|\n",
       tbl(row(th("a", 0) + th("b", 0)), row(td("1", 0) + td("", 0)) + row(td("", 0) + td("", 0)),
           "0,0")},
      {"a|b\n---|---\n 1 \n\nx\n",
       tbl(row(th("a", 0) + th("b", 0)), "", "0,0") + "Paragraph(){1}Paragraph(){x}"},
  };
  for (const auto& c : cases) EXPECT_EQ(blocks(c.md, kLorix), c.expected) << c.md;
}

TEST(Tables, ShortRowGetsEmptyCells) {
  EXPECT_EQ(blocks("a|b|c\n---|---|:-:\nx\n", kLorix),
            tbl(row(th("a", 0) + th("b", 0) + th("c", 3)), "", "0,0,3") + "Paragraph(){x}");
  EXPECT_EQ(blocks("a|b|c\n---|---|:-:\n|x\n", kLorix),
            tbl(row(th("a", 0) + th("b", 0) + th("c", 3)), row(td("x", 0) + td("", 0) + td("", 3)),
                "0,0,3"));
}

TEST(Tables, EscapedPipesStayInTheCell) {
  // The escaped pipe does not split the cell; the span parser then renders the escape as "|".
  EXPECT_EQ(blocks("a|b\n---|---\nx \\| y\n", kLorix),
            tbl(row(th("a", 0) + th("b", 0)), row(td("x | y", 0) + td("", 0)), "0,0"));
}

TEST(Tables, NotTables) {
  const char* cases[] = {
      "a|b\n--|---\n",      // fewer than three dashes
      "a|b\n:-|---\n",      // ':' counts as one
      "a|b|c\n---|---\n",   // fewer separator columns
      "a|b|c\n---|---|\n",  // also with a closing pipe
      "a|b\n---|---|x\n",   // junk after the last column
      "a|b\n--- x|---\n",   // junk where a pipe is required
      "a \\| b\n---\n",     // the only pipe is escaped
      "a|b\n",              // nothing after the header
      "p\na|b\n---|---\n",  // directly after a paragraph line
  };
  for (const char* md : cases) {
    EXPECT_THAT(blocks(md, kLorix), Not(HasSubstr("Table("))) << md;
  }
  EXPECT_THAT(blocks("a|b\n---|---\n", 0), Not(HasSubstr("Table(")));
}

// The parser hands its rows to StreamedTable; a renderer that never runs them still sees the
// table end where its rows end.
TEST(Tables, EndWhereTheRowsEndWhateverTheRenderer) {
  struct Rowless : RecordingRenderer {
    void StreamedTable(Buffer& out, std::string_view, TableBodyCallback,
                       std::span<const std::int64_t>) override {
      out += "[table]";
    }
  } r;
  Options opts;
  opts.Extensions = kLorix;
  EXPECT_EQ(MarkdownOptions("a|b\n---|---\n1|2\n3|4\nafter\n", &r, opts),
            "DocumentHeader()[table]Paragraph(){after}DocumentFooter()");
}

TEST(Tables, PaddingIsBoundedOnHostileInput) {
  // 2,000 columns over 20,000 one-cell rows would ask for 40 million empty cells.
  std::string md;
  for (int k = 0; k < 2000; ++k) md += "a|";
  md += "a\n";
  for (int k = 0; k <= 2000; ++k) md += "---|";
  md.back() = '\n';
  for (int k = 0; k < 20000; ++k) md += "|\n";
  RecordingRenderer r;
  Options opts;
  opts.Extensions = kLorix;
  std::string out = MarkdownOptions(md, &r, opts);
  EXPECT_LT(r.calls().size(), 400000u);
  EXPECT_THAT(out, HasSubstr("Table("));
}

}  // namespace
}  // namespace markdown::testing
