// Markdown to terminal bytes through MarkdownOptions: the renderer's layout rules end to end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"
#include "tests/ansi/visible.h"

namespace markdown {
namespace {

using testing::visible;

// Every Case defaults to this extension set; the title block and footnote cases OR their extra
// bits onto it rather than replacing it.
constexpr std::int64_t kTool = EXTENSION_SET_LORIX;  // the extensions the tool uses

// One rendering scenario; the trailing members have defaults, so most cases give only a name, the
// Markdown input and the expected bytes.
struct Case {
  const char* name;
  std::string md;
  std::string want;
  std::int64_t extensions = kTool;
  // Unsigned so that UINT64_MAX can be written; check casts it to int64, where it arrives as -1,
  // which the "width -1" case relies on.
  std::uint64_t width = 80;
  std::int64_t flags = 0;
};

// Builds a fresh renderer per case because width and flags are fixed when AnsiRenderer creates it;
// the two strings are compared through visible, so a mismatch prints ESC and other control bytes
// readably.
void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    auto r = AnsiRenderer(static_cast<std::int64_t>(c->width), c->flags);
    // MarkdownOptions returns a plain string that is empty on a failed conversion, so a failure
    // shows up here as an empty got rather than as an error.
    std::string got = MarkdownOptions(c->md, r.get(), Options{c->extensions, {}});
    EXPECT_EQ(visible(got), visible(c->want));
  }
}

// A list item starts with this prefix whether the list is ordered or not, and a wrapped item's
// continuation is indented by three spaces.
const std::string kBullet = " \xE2\x80\xA2";
// Written once per quote level before each line, so "> > a" gets two of them.
const std::string kBar = "\xE2\x8E\xB8";
// A rule repeats this glyph once per column: width 3 gives three copies, and width 0 gives none
// and no line either.
const std::string kRule = "\xE2\x8E\xAF";

TEST(RenderTest, Blocks) {
  // Paragraph lines keep their soft newline, but list items and headers end without one. A width
  // smaller than the bullet or quote prefix, or -1, leaves lines unwrapped.
  const Case cases[] = {
      {"worked example", "# Title\n\nHello *world*.\n\n- one\n- two\n",
       "\x1b[1;33mTitle\x1b[0;0m\nHello \x1b[0;35mworld\x1b[0;0m.\n\n\n" + kBullet + " one\n" +
           kBullet + " two"},
      {"paragraphs", "a\nb\n\nc\n", "a\nb\n\nc\n"},
      {"blank document", "\n\n\n", ""},
      {"ordered list", "1. a\n2. b\n", kBullet + " a\n" + kBullet + " b"},
      {"task list", "- [ ] todo\n- [x] done\n- [X] done\n- [ ]todo\n",
       " \xE2\x98\x90 todo\n \xE2\x9C\x94 done\n \xE2\x9C\x94 done\n" + kBullet + " [ ]todo"},
      {"nested list", "- a\n  - b\n  - c\n", kBullet + " a" + kBullet + " b" + kBullet + " c"},
      {"quote", "> one\n> two\n", kBar + " one two\n"},
      {"nested quote", "> > a\n", kBar + " " + kBar + " a\n"},
      {"quote wraps", "> aaa bbb ccc\n", kBar + " aaa bbb\n" + kBar + " ccc\n", kTool, 9},
      {"title block", "% My Title\n% Someone\n\ntext\n",
       "\x1b[1;33mMy Title\nSomeone\x1b[0;0m\ntext\n", kTool | EXTENSION_TITLEBLOCK},
      {"code decoded", "    a &lt; b\n", "a < b\n"},
      {"fenced code", "```go\nx\n\ty\n```\n", "x\n\ty\n"},
      {"header emphasis", "# a *b* c\n", "\x1b[1;33ma \x1b[0;35mb\x1b[0;0m c\x1b[0;0m"},
      {"header then paragraph", "Head\n----\ntext\n", "\x1b[1;33mHead\x1b[0;0m\ntext\n"},
      {"rule", "a\n\n---\n\nb\n", "a\n\n" + kRule + kRule + kRule + "\nb\n", kTool, 3},
      {"rule width 0", "a\n\n***\n", "a\n\n", kTool, 0},
      {"html block", "<div>\n&amp;\n</div>\n", "<div>\n&\n</div>\n"},
      {"html block skipped", "<div>\nx\n</div>\n\np\n", "p\n", kTool, 80, ANSI_SKIP_HTML},
      {"list item wraps", "- aaa bbb ccc ddd\n", kBullet + " aaa bbb\n   ccc ddd", kTool, 10},
      {"width -1", "- a b c\n\n> a b c\n", kBullet + " a b c\n" + kBar + " a b c\n", kTool,
       UINT64_MAX},
      {"width smaller than prefix", "- a b c\n\n> a b c\n",
       kBullet + " a b c\n" + kBar + " a b c\n", kTool, 1},
  };
  check(std::begin(cases), std::end(cases));
}

// Tables come out as HTML tags with align attributes taken from the delimiter row, and a row
// shorter than the header still gets an empty cell for each missing column.
TEST(RenderTest, TablesAndFootnotes) {
  const Case cases[] = {
      {"table", "| A | B |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n",
       "<table>\n<thead>\n<tr>\n<th>A</th>\n<th align=\"center\">B</th>\n</tr>\n</thead>\n\n"
       "<tbody>\n<tr>\n<td>1</td>\n<td align=\"center\">2</td>\n</tr>\n\n<tr>\n<td>3</td>\n"
       "<td align=\"center\">4</td>\n</tr>\n</tbody>\n</table>\n"},
      {"table cell styles and short rows", "| A | B |\n|:--|--:|\n| *x* |\n",
       "<table>\n<thead>\n<tr>\n<th align=\"left\">A</th>\n<th align=\"right\">B</th>\n</tr>\n"
       "</thead>\n\n<tbody>\n<tr>\n<td align=\"left\">\x1b[0;35mx\x1b[0;0m</td>\n"
       "<td align=\"right\"></td>\n</tr>\n</tbody>\n</table>\n"},
      {"footnote after paragraph", "a[^n]\n\n[^n]: Note.\n",
       "an\x1b[1;33m1\x1b[0;0m\n" + kRule + kRule + kRule + kRule + kRule + kRule + kRule + kRule +
           "\n\n\n\x1b[0;33mnNote.\n\x1b[0;0m",  // the body keeps its final newline
       kTool | EXTENSION_FOOTNOTES},
  };
  check(std::begin(cases), std::end(cases));
}

// An inner span's reset ends the outer style too: in "nested resets" the " c" after the emphasis
// is written unstyled although it is still inside the bold. Smartypants leaves named references in
// the output, an image writes nothing, and a hard line break joins its lines.
TEST(RenderTest, Spans) {
  const Case cases[] = {
      {"double", "**bold**\n", "\x1b[1;35mbold\x1b[0;0m\n"},
      {"triple", "***all***\n", "\x1b[1;31mall\x1b[0;0m\n"},
      {"strike", "~~gone~~\n", "\x1b[9;30mgone\x1b[0;0m\n"},
      {"nested resets", "**a *b* c**\n", "\x1b[1;35ma \x1b[0;35mb\x1b[0;0m c\x1b[0;0m\n"},
      {"link", "[the guide](docs/guide.md)\n", "\x1b[0;34mthe guide\x1b[0;0m\n"},
      {"skip links", "[the guide](docs/guide.md)\n", "the guide\n", kTool, 80, ANSI_SKIP_LINKS},
      {"unsafe link", "[x](javascript:y) [z](/ok)\n", "x \x1b[0;34mz\x1b[0;0m\n", kTool, 80,
       ANSI_SAFELINK},
      {"image", "![logo](logo.png)\n", "\n"},
      {"code span", "`a &lt; b`\n", "a < b\n"},
      {"line break", "foo  \nbar\n", "foobar\n"},
      {"raw tag", "a <br> b\n", "a <br> b\n"},
      {"raw tag skipped", "a <br> b\n", "a  b\n", kTool, 80, ANSI_SKIP_HTML},
      {"autolink", "see http://h.example/x?a=1&b=2.\n", "see http://h.example/x?a=1&amp;b=2.\n"},
      {"entity", "&copy; &bogus; &#x41;\n", "\xC2\xA9 &bogus; A\n"},
      {"double encoded", "*&amp;lt;*\n", "\x1b[0;35m<\x1b[0;0m\n"},
      {"smartypants", "\"Don't\" -- 1/2...\n",
       "&ldquo;Don&rsquo;t&rdquo; &mdash; &frac12;&hellip;\n", kTool, 80,
       ANSI_USE_SMARTYPANTS | ANSI_SMARTYPANTS_DASHES},
  };
  check(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace markdown
