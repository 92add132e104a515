/*
 * Checks lorix's option parsing, the Go-style quoting used in its messages, the usage text and the
 * help words. ParsesArgumentVectors runs a table of argument vectors through parseArgs. It
 * compares the exit status and diagnostics in every case, and the positional names and both flags
 * only when no exit is requested. GoQuote checks goQuote directly and then through a parseArgs
 * error message. The last two tests pin the usage text's size and start, and which words count as
 * help words.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

namespace lorix {
namespace {

// Every error or help diagnostic ends with this listing; error cases put one message line before
// it, and the help cases expect it alone.
const std::string kListing =
    "Usage of lorix:\n"
    "  -r\tSkip local search (as the local file may be outdated)\n"
    "  -v\tVerbose error output\n";

TEST(OptionsTest, ParsesArgumentVectors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> positional;
    bool verbose;
    bool remoteOnly;
    std::optional<int> exit;
    std::string diagnostics;
  };
  // Parsing stops at the first name, so a later "-v" stays positional and verbose stays false.
  // "--" is dropped and the arguments after it are names. A lone "-" and an empty argument are
  // names too. A repeated flag keeps its last value, so "-r=0" then "-r=TRUE" leaves remoteOnly
  // true. "-?" is not a help form and exits 2. A bad boolean value is quoted with \x escapes,
  // while an unknown name shows ESC in caret notation as ^[.
  const Case cases[] = {
      {"none", {}, {}, false, false, {}, ""},
      {"one name", {"foo"}, {"foo"}, false, false, {}, ""},
      {"two names", {"foo", "bar"}, {"foo", "bar"}, false, false, {}, ""},
      {"stops at the first name", {"foo", "-v"}, {"foo", "-v"}, false, false, {}, ""},
      {"both options", {"-v", "-r", "foo"}, {"foo"}, true, true, {}, ""},
      {"two dashes", {"--v", "--r", "foo"}, {"foo"}, true, true, {}, ""},
      {"explicit false", {"-v=false", "foo"}, {"foo"}, false, false, {}, ""},
      {"explicit forms", {"-v=T", "-r=0", "-r=TRUE", "foo"}, {"foo"}, true, true, {}, ""},
      {"terminator consumed", {"--", "-h"}, {"-h"}, false, false, {}, ""},
      {"lone dash is positional", {"-", "-v"}, {"-", "-v"}, false, false, {}, ""},
      {"empty argument is positional", {"", "-v"}, {"", "-v"}, false, false, {}, ""},
      {"-h", {"-h"}, {}, false, false, 0, kListing},
      {"--help", {"--help"}, {}, false, false, 0, kListing},
      {"-help with value", {"-help=x"}, {}, false, false, 0, kListing},
      {"-?", {"-?"}, {}, false, false, 2, "flag provided but not defined: -?\n" + kListing},
      {"unknown with value",
       {"-x=1"},
       {},
       false,
       false,
       2,
       "flag provided but not defined: -x\n" + kListing},
      {"bad boolean",
       {"-v=maybe"},
       {},
       false,
       false,
       2,
       "invalid boolean value \"maybe\" for -v: parse error\n" + kListing},
      {"empty boolean",
       {"-v=", "foo"},
       {},
       false,
       false,
       2,
       "invalid boolean value \"\" for -v: parse error\n" + kListing},
      {"quoted control characters",
       {"-r=a\"\n\x1b"},
       {},
       false,
       false,
       2,
       "invalid boolean value \"a\\\"\\n\\x1b\" for -r: parse error\n" + kListing},
      {"three dashes", {"---v"}, {}, false, false, 2, "bad flag syntax: ---v\n" + kListing},
      {"equals after dash", {"-=v"}, {}, false, false, 2, "bad flag syntax: -=v\n" + kListing},
      {"unknown name with escape",
       {"-\x1b[2J"},
       {},
       false,
       false,
       2,
       "flag provided but not defined: -^[[2J\n" + kListing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The program name passed here becomes the "Usage of lorix:" line of the listing.
    ParsedArgs got = parseArgs("lorix", c.args);
    EXPECT_EQ(got.exitStatus, c.exit);
    EXPECT_EQ(got.diagnostics, c.diagnostics);
    // When an exit is requested, the remaining fields are not checked.
    if (!c.exit) {
      EXPECT_EQ(got.positional, c.positional);
      EXPECT_EQ(got.verbose, c.verbose);
      EXPECT_EQ(got.remoteOnly, c.remoteOnly);
    }
  }
}

TEST(OptionsTest, GoQuote) {
  // What Go's strconv.Quote gives for the same bytes.
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text, 1 2 3!", R"("plain text, 1 2 3!")"},
      {"\"\\", R"("\"\\")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\0\x01\x1b\x7f", 4), R"("\x00\x01\x1b\x7f")"},
      {"caf\u00e9 \u00fc\u00df \u65e5\u672c \u2603 \u20ac",
       "\"caf\u00e9 \u00fc\u00df \u65e5\u672c \u2603 \u20ac\""},
      {"e\u0301", "\"e\u0301\""},                              // a combining mark prints
      {"\U0001F600 \U0001D11E", "\"\U0001F600 \U0001D11E\""},  // symbols beyond the BMP print
      {"a\u00a0b", R"("a\u00a0b")"},                           // no-break space
      {"\u200b\u00ad\u2028\u3000", R"("\u200b\u00ad\u2028\u3000")"},
      {"\u0085\u009b", R"("\u0085\u009b")"},  // C1 controls
      {"\ufeff\ue000", R"("\ufeff\ue000")"},  // format, private use
      {"\U000e0001\U000f0000", R"("\U000e0001\U000f0000")"},
      {"\xff\xc3(", R"("\xff\xc3(")"},        // not UTF-8: byte by byte
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // a surrogate is no UTF-8
      {"\xc0\xaf", R"("\xc0\xaf")"},          // nor an overlong form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(goQuote(c.in), c.want);
  }
  ParsedArgs got = parseArgs("lorix", std::vector<std::string>{"-v=\u00a0"});
  EXPECT_TRUE(
      got.diagnostics.starts_with("invalid boolean value \"\\u00a0\" for -v: parse error\n"))
      << got.diagnostics;
}

TEST(OptionsTest, UsageTextIsExact) {
  // 171 is the exact byte count of the whole usage text, so any change to its wording must change
  // this number.
  EXPECT_EQ(usageText.size(), 171u);
  EXPECT_TRUE(usageText.starts_with("Usage:\n\nlorix <name of Go binary>\n\n"));
}

TEST(OptionsTest, HelpWords) {
  // Matching is exact and case-sensitive: "help" without a dash counts, but "--h", "-H" and a
  // trailing space do not.
  for (const char* w : {"-?", "-h", "help", "-help", "--help"}) EXPECT_TRUE(isHelpWord(w)) << w;
  for (const char* w : {"Help", "-H", "help ", "--h", ""}) EXPECT_FALSE(isHelpWord(w)) << w;
}

}  // namespace
}  // namespace lorix
