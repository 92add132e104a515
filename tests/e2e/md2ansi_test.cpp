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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "markdown/markdown.h"
#include "tests/ansi/styles.h"
#include "tests/e2e/process.h"
#include "tests/testing/testing.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;
using markdown::testing::withoutStyles;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::runProcess;

// Both paths come from the build; the golden directory holds the .ansi files and readme_like.md.
const std::string kMd2ansi = MD2ANSI_BIN;
const fs::path kGolden = fs::path(LORIX_TEST_DIR) / "golden";

using testing::readFile;
using testing::visible;
using testing::writeFile;

class Md2ansiTest : public ::testing::Test {
 protected:
  fs::path input(const std::string& name, const std::string& markdown) {
    // Writes the Markdown to <name>.md in the temporary directory; a later test that reuses a name
    // overwrites that file.
    fs::path path = dir_.path() / (name + ".md");
    writeFile(path, markdown);
    return path;
  }

  // Compares `got` with golden/<name>.ansi, or rewrites that file under UPDATE_GOLDEN=1.
  static void expectGolden(const std::string& name, const std::string& got) {
    fs::path path = kGolden / (name + ".ansi");
    const char* update = std::getenv("UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the golden file, and it skips the comparison; any other
    // value compares.
    if (update != nullptr && std::string(update) == "1") {
      writeFile(path, got);
      return;
    }
    // A failing ASSERT here leaves only this helper, so the calling loop goes on to its next case.
    ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with UPDATE_GOLDEN=1";
    std::string want = readFile(path);
    EXPECT_EQ(visible(got), visible(want));
    EXPECT_EQ(got, want);  // byte for byte, in case visible() folds a difference
  }

  testing::TempDir dir_;
};

// Each row is passed to md2ansi as --ext, --width and --flags. width is unsigned 64-bit so that a
// row can use the largest signed value.
struct GoldenCase {
  const char* name;
  std::string markdown;
  std::int64_t ext;
  std::uint64_t width;
  std::int64_t flags;
};

// Rows clear one bit from this set with & ~ or add one with |; the row names say which bit each
// one exercises.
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
    // Tables are written as their HTML markup, one tag per line, not drawn as grids.
    {"table", "| A | B |\n|---|:-:|\n| 1 | *2* |\n| 3 |\n", kExt, 80, 0},
    {"no_tables", "| A | B |\n|---|:-:|\n| 1 | 2 |\n", kExt & ~2, 80, 0},
    {"fenced_code", "```go\nfunc main() {\n\tfmt.Println(\"hi\")\n}\n```\n\n    indented\n", kExt,
     80, 0},
    {"no_fenced_code", "```go\nx := 1\n```\n", kExt & ~4, 80, 0},
    {"html_block", "<div>\ntext\n</div>\nafter\n\n<!-- note -->\n\n<hr/>\n", kExt, 80, 0},
    {"lax_html_blocks", "<div>\ntext\n</div>\nafter\n", kExt | 32, 80, 0},
    {"hard_line_break", "a\nb  \nc\n", kExt | 128, 80, 0},
    {"tab_size_eight", "\tx\n\na\tb\n", kExt | 256, 80, 0},
    // The note's name runs into its text, and a later note continues the earlier one's line.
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

// Every option is given explicitly in decimal. A nonzero status stops the whole test, because the
// golden comparison would be meaningless without a successful run.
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
  // Only the width is given, so the extension set and flags are md2ansi's defaults.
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
  // The outputs of several files are joined with nothing in between. Without a file argument, or
  // with "-", md2ansi reads standard input.
  ProcessResult both = runProcess(kMd2ansi, {a.string(), b.string()});
  ProcessResult first = runProcess(kMd2ansi, {a.string()});
  ProcessResult second = runProcess(kMd2ansi, {b.string()});
  ASSERT_EQ(both.status, 0);
  EXPECT_EQ(both.out, first.out + second.out);

  // The shell receives the binary as $0 and the file as $1, so neither path has to be quoted
  // inside the script.
  ProcessResult piped = runProcess("/bin/sh", {"-c", "\"$0\" < \"$1\"", kMd2ansi, b.string()});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, second.out);
  ProcessResult dash = runProcess("/bin/sh", {"-c", "\"$0\" - < \"$1\"", kMd2ansi, b.string()});
  EXPECT_EQ(dash.out, second.out);
}

// Sets only environment changes; the working directory stays empty, so the child keeps the
// caller's.
ProcessOptions withEnv(std::map<std::string, std::optional<std::string>> env) {
  ProcessOptions o;
  o.env = std::move(env);
  return o;
}

// NO_COLOR=1 leaves out every style sequence and changes nothing else, line breaks included;
// an empty NO_COLOR is no request.
TEST_F(Md2ansiTest, NoColorOnGoldenDocuments) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::path in = input(c.name, c.markdown);
    const std::vector<std::string> args = {
        "--ext",   std::to_string(c.ext),   "--width",  std::to_string(c.width),
        "--flags", std::to_string(c.flags), in.string()};
    // Reads the committed golden files directly, so this test relies on Golden having written them
    // first.
    const std::string golden = readFile(kGolden / (std::string(c.name) + ".ansi"));
    ProcessResult plain = runProcess(kMd2ansi, args, withEnv({{"NO_COLOR", "1"}}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(visible(plain.out), visible(withoutStyles(golden)));
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    ProcessResult empty = runProcess(kMd2ansi, args, withEnv({{"NO_COLOR", ""}}));
    // An empty NO_COLOR must reproduce the golden bytes exactly, styles included.
    EXPECT_EQ(empty.out, golden);
  }
}

// A document that would multiply its size stops with one line naming the file; standard
// output gets nothing of it.
TEST_F(Md2ansiTest, OutputLimit) {
  std::string rules;
  // 16,000 rules make 64,000 bytes of input. At width 100000 the rendered rules would be many
  // times larger, so the run must end with status 1 and an empty standard output.
  for (int i = 0; i < 16'000; ++i) rules += "***\n";
  fs::path in = input("rules", rules);
  ProcessResult r = runProcess(kMd2ansi, {"--width", "100000", in.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "md2ansi: " + in.string() + ": output limit exceeded\n");
}

// Option values and file names come from outside and are shown in caret notation.
TEST_F(Md2ansiTest, OutsideTextInMessagesIsCaretNotation) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The lone 0x9b byte appears as ^[[, like the C1 character in the lorix tests. For the missing
  // file, only the prefix is given, because a system error text follows it.
  const Case cases[] = {
      {{"--w\x1b[2Jide"}, "md2ansi: unknown option --w^[[2Jide\n"},
      {{"--width", "8\x1b]0;x\x07"}, "md2ansi: bad width 8^[]0;x^G\n"},
      {{"--ext=\x9b"
        "1"},
       "md2ansi: bad value for --ext: ^[[1\n"},
      {{"/nonexistent/no\x1b[2Jfile"}, "md2ansi: /nonexistent/no^[[2Jfile: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(visible(c.args[0]));
    ProcessResult r = runProcess(kMd2ansi, c.args);
    // Only the first c.err.size() bytes of standard error are compared, so any trailing detail may
    // vary.
    EXPECT_EQ(visible(r.err.substr(0, c.err.size())), visible(c.err));
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  }
}

// lorix renders every golden document as its README; with NO_COLOR=1 it writes the same
// bytes without the style sequences, and the demo's README likewise.
TEST_F(Md2ansiTest, LorixNoColor) {
  const fs::path gopath = dir_.path() / "gopath";
  const fs::path readme = gopath / "src/github.com/lorix-dev/hello/README.md";
  fs::create_directories(readme.parent_path());
  const std::string hello = (fs::path(LORIX_SOURCE_DIR) / "demo/bin/hello").string();
  // nullopt removes NO_COLOR from the inherited environment, and "" sets it empty. The closed
  // proxy port keeps any remote lookup off the network.
  auto lorix = [&](std::optional<std::string> noColor) {
    return runProcess(LORIX_BIN, {hello},
                      withEnv({{"GOPATH", gopath.string()},
                               {"NO_COLOR", std::move(noColor)},
                               {"https_proxy", "http://127.0.0.1:9"}}));
  };
  std::vector<std::string> documents = {
      readFile(fs::path(LORIX_SOURCE_DIR) / "demo/gopath/src/github.com/lorix-dev/hello/README.md"),
      readFile(kGolden / "readme_like.md")};
  for (const auto& c : kCases) documents.push_back(c.markdown);
  for (const auto& md : documents) {
    SCOPED_TRACE(visible(md.substr(0, 40)));
    writeFile(readme, md);
    ProcessResult colour = lorix(std::nullopt);
    ASSERT_EQ(colour.status, 0) << colour.err;
    // The source line must appear, which shows that lorix found and rendered the local README
    // rather than failing.
    ASSERT_NE(colour.out.find("(Source: "), std::string::npos) << colour.err;
    ProcessResult plain = lorix("1");
    EXPECT_EQ(visible(plain.out), visible(withoutStyles(colour.out)));
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(plain.err, colour.err);
    // An empty NO_COLOR must give the same bytes as an unset one.
    EXPECT_EQ(lorix("").out, colour.out);
  }
}

// A README that would multiply its size is reported in one line, with status 0 and nothing on
// standard output.
TEST_F(Md2ansiTest, LorixReportsRenderFailure) {
  const fs::path gopath = dir_.path() / "gopath";
  const fs::path readme = gopath / "src/github.com/lorix-dev/hello/README.md";
  fs::create_directories(readme.parent_path());
  std::string rules;
  // 80,000 rules make 320,000 bytes of input. lorix still exits 0 and names the module before the
  // failure line.
  for (int i = 0; i < 80'000; ++i) rules += "***\n";
  writeFile(readme, rules);
  const std::string hello = (fs::path(LORIX_SOURCE_DIR) / "demo/bin/hello").string();
  ProcessResult r = runProcess(LORIX_BIN, {hello}, withEnv({{"GOPATH", gopath.string()}}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "github.com/lorix-dev/hello\nCould not render the README: output limit exceeded\n");
}

TEST_F(Md2ansiTest, UsageErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  // Option mistakes exit 2 and file errors exit 1. In every case nothing reaches standard output
  // and something reaches standard error.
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
  // rfind with position 0 can only match at the start, so this is a prefix check on the help text
  // sent to standard output.
  EXPECT_EQ(help.out.rfind("usage: md2ansi", 0), 0u);
}

}  // namespace
}  // namespace lorix
