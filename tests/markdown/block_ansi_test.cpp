// Whole documents through the block parser and the terminal renderer, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

namespace markdown {
namespace {

// Renders through AnsiRenderer(80, 0) with the given extension set. The unique_ptr keeps the
// renderer alive for the whole MarkdownOptions call.
std::string ansi(std::string_view md, std::int64_t extensions) {
  std::unique_ptr<Renderer> r = AnsiRenderer(80, 0);
  Options opts;
  opts.Extensions = extensions;
  return MarkdownOptions(md, r.get(), opts);
}

// By these cases, tables come out as HTML rather than terminal escapes, ordered items use the same
// bullet as unordered ones, nested items join onto one line, and "[ ]" with no space after it
// stays plain text.
TEST(BlockOutput, Documents) {
  struct {
    std::string_view md;
    std::string_view expected;
  } cases[] = {
      {"# Title\n\nHello *world*.\n\n- one\n- two\n",
       "\x1b[1;33mTitle\x1b[0;0m\nHello \x1b[0;35mworld\x1b[0;0m.\n\n\n • one\n • two"},
      {"| A | B |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n",
       "<table>\n<thead>\n<tr>\n<th>A</th>\n<th align=\"center\">B</th>\n</tr>\n</thead>\n\n"
       "<tbody>\n<tr>\n<td>1</td>\n<td align=\"center\">2</td>\n</tr>\n\n<tr>\n<td>3</td>\n"
       "<td align=\"center\">4</td>\n</tr>\n</tbody>\n</table>\n"},
      {"| A |\n|---|\n",
       "<table>\n<thead>\n<tr>\n<th>A</th>\n</tr>\n</thead>\n\n<tbody>\n"
       "</tbody>\n</table>\n"},
      {"- a\n  - b\n  - c\n", " • a • b • c"},
      {"1. a\n2. b\n", " • a\n • b"},
      {"- [ ] todo\n- [x] done\n- [ ]todo\n", " ☐ todo\n ✔ done\n • [ ]todo"},
      {"> one\n> two\n", "⎸ one two\n"},
      {"> > a\n", "⎸ ⎸ a\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ansi(c.md, EXTENSION_SET_LORIX), c.expected) << c.md;
}

}  // namespace
}  // namespace markdown
