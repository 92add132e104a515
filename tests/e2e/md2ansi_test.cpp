// Runs the md2ansi example program on Markdown with every extension bit and renderer flag and
// compares its output byte for byte with the golden files in golden/. UPDATE_GOLDEN=1 rewrites
// them; review the git diff before committing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "markdown/markdown.h"
#include "tests/e2e/process.h"
#include "tests/testing/testing.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::runProcess;

const std::string kMd2ansi = MD2ANSI_BIN;
const fs::path kGolden = fs::path(LORIX_TEST_DIR) / "golden";

using testing::readFile;
using testing::visible;
using testing::writeFile;

class Md2ansiTest : public ::testing::Test {
 protected:
  fs::path input(const std::string& name, const std::string& markdown) {
    fs::path path = dir_.path() / (name + ".md");
    writeFile(path, markdown);
    return path;
  }

  // Compares `got` with golden/<name>.ansi, or rewrites that file under UPDATE_GOLDEN=1.
  static void expectGolden(const std::string& name, const std::string& got) {
    fs::path path = kGolden / (name + ".ansi");
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
      writeFile(path, got);
      return;
    }
    ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with UPDATE_GOLDEN=1";
    std::string want = readFile(path);
    EXPECT_EQ(visible(got), visible(want));
    EXPECT_EQ(got, want);  // byte for byte, in case visible() folds a difference
  }

  testing::TempDir dir_;
};

struct GoldenCase {
  const char* name;
  std::string markdown;
  std::int64_t ext;
  std::uint64_t width;
  std::int64_t flags;
};

const std::int64_t kExt = markdown::EXTENSION_SET_LORIX;

// One row per extension bit (on against off where the bit changes the output) and per
// renderer flag.
const GoldenCase kCases[] = {
    {"worked_example", "# Title\n\nHello *world*.\n\n- one\n- two\n", kExt, 80, 0},
    {"headers_and_rules",
     "Title\n=====\n\nSub\n---\n\n***\n\n### Third ###\n\n#Not a header\n\ntext\n- - -\n", kExt, 20,
     0},
    {"no_space_headers", "#Title\n\n####### x\n", kExt & ~64, 80, 0},
    {"emphasis_and_code",
     "*a* **b** ***c*** ~~d~~ `co de` snake_case_name *not closed\n\nx\\*y\\q &copy; &bogus;\n",
     kExt, 80, 0},
    {"no_strikethrough", "~~d~~ and *a*\n", kExt & ~16, 80, 0},
    {"no_intra_emphasis_off", "snake_case_name and a*b*c\n", kExt & ~1, 80, 0},
    {"autolink", "Visit https://example.com/a_b, or <https://x.org> and <me@x.org>.\n", kExt, 80,
     0},
    {"no_autolink", "Visit https://example.com/a_b, now.\n", kExt & ~8, 80, 0},
    {"links_and_images",
     "[text](http://x.org \"T\") [ref][r] [r] ![alt](img.png) [rel](/doc)\n\n[r]: http://r.org\n",
     kExt, 80, 0},
    {"table", "| A | B |\n|---|:-:|\n| 1 | *2* |\n| 3 |\n", kExt, 80, 0},
    {"no_tables", "| A | B |\n|---|:-:|\n| 1 | 2 |\n", kExt & ~2, 80, 0},
    {"fenced_code", "```go\nfunc main() {\n\tfmt.Println(\"hi\")\n}\n```\n\n    indented\n", kExt,
     80, 0},
    {"no_fenced_code", "```go\nx := 1\n```\n", kExt & ~4, 80, 0},
    {"html_block", "<div>\ntext\n</div>\nafter\n\n<!-- note -->\n\n<hr/>\n", kExt, 80, 0},
    {"lax_html_blocks", "<div>\ntext\n</div>\nafter\n", kExt | 32, 80, 0},
    {"hard_line_break", "a\nb  \nc\n", kExt | 128, 80, 0},
    {"tab_size_eight", "\tx\n\na\tb\n", kExt | 256, 80, 0},
    {"footnotes", "Text[^1] and ^[inline note].\n\n[^1]: The note.\n\n    More.\n", kExt | 512, 80,
     0},
    {"no_empty_line_before_block", "para\n- item\n\npara\n> quote\n", kExt | 1024, 80, 0},
    {"header_ids", "# Title {#top} more\n", kExt | 2048, 80, 0},
    {"titleblock", "% Title\n% Author\n\nBody\n", kExt | 4096, 80, 0},
    {"auto_header_ids", "## Hello, *World*!\n", kExt | 8192, 80, 0},
    {"backslash_line_break", "a\\\nb\n", kExt | 16384, 80, 0},
    {"definition_lists", "Term\n: Definition\n\na\nb\n: c\n", kExt | 32768, 80, 0},
    {"quote_and_list_wrap",
     "> A quote long enough to wrap at a narrow width, twice over.\n\n"
     "1. An ordered item that wraps as well.\n2. [ ] open box\n3. [x] done\n\n"
     "- outer\n    - inner item\n",
     kExt, 24, 0},
    {"width_zero", "- a list item that would wrap\n\n> and a quote\n", kExt, 0, 0},
    {"width_one", "- a list item that would wrap\n\n> and a quote\n", kExt, 1, 0},
    {"width_huge", "- a list item that would wrap\n\n---\n", kExt, ~std::uint64_t{0} >> 1, 0},
    {"skip_html", "<b>x</b> y\n\n<div>\nz\n</div>\n\n", kExt, 80, 0x1},
    {"skip_style_images_links",
     "<style>a</style> <img src=x> <a href=y>z</a> [t](http://u.org) ![i](p.png)\n", kExt, 80,
     0x2 | 0x4 | 0x8},
    {"safelink", "[good](http://u.org) [bad](javascript:alert) <ftp://f.org>\n", kExt, 80, 0x10},
    {"smartypants", "\"Hello\" 'it's' -- 1/2 3/4 5/8 --- (c) (r) (tm) ...\n", kExt, 80,
     0x20 | 0x80},
    {"smartypants_fractions_angled", "\"Hi\" 5/8 -- ---\n", kExt, 80, 0x20 | 0x40 | 0x200},
    {"smartypants_latex_dashes", "a -- b --- c\n", kExt, 80, 0x20 | 0x80 | 0x100},
    {"hostile_controls",
     "\x1b]52;c;QUJD\x07 *&#27;[2J* &amp;#27; bell\x07 nul\x01 \xc2\x9b"
     "31m\n\n- &#x9d;item\x1b[31m\n\n> \x08quote\n",
     kExt, 80, 0},
};

TEST_F(Md2ansiTest, Golden) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::path in = input(c.name, c.markdown);
    ProcessResult r =
        runProcess(kMd2ansi, {"--ext", std::to_string(c.ext), "--width", std::to_string(c.width),
                              "--flags", std::to_string(c.flags), in.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectGolden(c.name, r.out);
  }
}

// A README-like document exercising most of the dialect, rendered as lorix renders READMEs.
TEST_F(Md2ansiTest, ReadmeLike) {
  ProcessResult r = runProcess(kMd2ansi, {"--width", "80", (kGolden / "readme_like.md").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  expectGolden("readme_like", r.out);
}

TEST_F(Md2ansiTest, DefaultsAreLorixsSettings) {
  // Standard output is a pipe here, so the width falls back to 80.
  std::string md =
      "- one two three four five six seven eight nine ten eleven twelve\n\n~~s~~ x_y_z\n";
  fs::path in = input("defaults", md);
  ProcessResult plain = runProcess(kMd2ansi, {in.string()});
  ProcessResult explicitly = runProcess(
      kMd2ansi, {"--ext=" + std::to_string(kExt), "--width=80", "--flags=0x0", in.string()});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, explicitly.out);
  EXPECT_NE(plain.out, runProcess(kMd2ansi, {"--width", "40", in.string()}).out);
}

TEST_F(Md2ansiTest, StandardInputAndSeveralFiles) {
  fs::path a = input("a", "# A\n");
  fs::path b = input("b", "b *c*\n");
  ProcessResult both = runProcess(kMd2ansi, {a.string(), b.string()});
  ProcessResult first = runProcess(kMd2ansi, {a.string()});
  ProcessResult second = runProcess(kMd2ansi, {b.string()});
  ASSERT_EQ(both.status, 0);
  EXPECT_EQ(both.out, first.out + second.out);

  ProcessResult piped = runProcess("/bin/sh", {"-c", "\"$0\" < \"$1\"", kMd2ansi, b.string()});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, second.out);
  ProcessResult dash = runProcess("/bin/sh", {"-c", "\"$0\" - < \"$1\"", kMd2ansi, b.string()});
  EXPECT_EQ(dash.out, second.out);
}

TEST_F(Md2ansiTest, UsageErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"unknown option", {"--wide", "3"}, 2},
      {"missing value", {"--ext"}, 2},
      {"not a number", {"--width", "wide"}, 2},
      {"negative width", {"--width", "-1"}, 2},
      {"trailing junk", {"--flags", "3x"}, 2},
      {"missing file", {"/nonexistent/README.md"}, 1},
      {"a directory", {"/"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = runProcess(kMd2ansi, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
  ProcessResult help = runProcess(kMd2ansi, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: md2ansi", 0), 0u);
}

}  // namespace
}  // namespace lorix
