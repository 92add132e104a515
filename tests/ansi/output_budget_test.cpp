// A conversion stops at its output budget with an error instead of growing without bound, and
// ordinary documents, however long, stay far below it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

namespace markdown {
namespace {

std::string repeat(std::string_view s, std::size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

TEST(OutputBudgetTest, Formula) {
  EXPECT_EQ(OutputBudget(0), std::size_t{16} << 20);
  EXPECT_EQ(OutputBudget(1000), 4000 + (std::size_t{16} << 20));
  EXPECT_EQ(OutputBudget(SIZE_MAX / 2), SIZE_MAX);  // saturates instead of wrapping
}

// Documents made to multiply their size: each is just large enough to pass the budget.
TEST(OutputBudgetTest, AmplifyingDocumentsStop) {
  struct Case {
    const char* name;
    std::string md;
    std::int64_t width;
  };
  const Case cases[] = {
      // 4 bytes become a rule of 80 characters (241 bytes).
      {"rules", repeat("***\n", 80'000), 80},
      // A rule is capped at 1024 characters, still 768 times its source.
      {"wide rules", repeat("***\n", 8'000), 100000},
      // Each level of quote and list copies its content again.
      {"nested copies", repeat("> > > > - - - *a* **b** ~~c~~\n", 200'000), 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = AnsiRenderer(c.width, 0);
    auto out = ConvertMarkdown(c.md, r.get(), Options{EXTENSION_SET_LORIX, {}});
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), ConversionError::OutputLimitExceeded);
    EXPECT_EQ(ConversionErrorText(out.error()), "output limit exceeded");
    // The unchecked entry gives an empty result, as for any failed conversion.
    EXPECT_EQ(MarkdownOptions(c.md, r.get(), Options{EXTENSION_SET_LORIX, {}}), "");
  }
}

// A README-like document repeated to 8 MiB renders in full, like its parts.
TEST(OutputBudgetTest, LongOrdinaryDocumentsRender) {
  std::ifstream in(std::string(LORIX_SOURCE_DIR) + "/tests/e2e/golden/readme_like.md",
                   std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(readme.empty());
  const std::size_t copies = (std::size_t{8} << 20) / readme.size() + 1;
  auto r = AnsiRenderer(80, 0);
  auto whole =
      ConvertMarkdown(repeat(readme + "\n\n", copies), r.get(), Options{EXTENSION_SET_LORIX, {}});
  ASSERT_TRUE(whole.has_value());
  auto one = ConvertMarkdown(readme + "\n\n", r.get(), Options{EXTENSION_SET_LORIX, {}});
  ASSERT_TRUE(one.has_value());
  EXPECT_GE(whole->size(), one->size() * copies);
}

// A table renders to several times its source, and its cells are copied into rows, the body
// and the output; the copies count once, so a long table renders in full.
TEST(OutputBudgetTest, LongTablesRender) {
  const std::string head = "| a | b |\n|---|:-:|\n";
  const std::string row = "| *x* | `y` |\n";
  const std::size_t rows = (std::size_t{6} << 20) / row.size();
  auto r = AnsiRenderer(80, 0);
  auto render = [&](std::size_t n) {
    auto out = ConvertMarkdown(head + repeat(row, n), r.get(), Options{EXTENSION_SET_LORIX, {}});
    EXPECT_TRUE(out.has_value()) << n << " rows: " << ConversionErrorText(out.error());
    return out.value_or("").size();
  };
  const std::size_t one = render(1);
  const std::size_t perRow = render(2) - one;
  EXPECT_GT(perRow, 3 * row.size());
  EXPECT_EQ(render(rows), one + (rows - 1) * perRow);
}

}  // namespace
}  // namespace markdown
