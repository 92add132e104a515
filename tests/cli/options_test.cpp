#include "cli/options.h"

#include <gtest/gtest.h>

namespace lorix {
namespace {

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
    ParsedArgs got = parseArgs("lorix", c.args);
    EXPECT_EQ(got.exitStatus, c.exit);
    EXPECT_EQ(got.diagnostics, c.diagnostics);
    if (!c.exit) {
      EXPECT_EQ(got.positional, c.positional);
      EXPECT_EQ(got.verbose, c.verbose);
      EXPECT_EQ(got.remoteOnly, c.remoteOnly);
    }
  }
}

TEST(OptionsTest, UsageTextIsExact) {
  EXPECT_EQ(usageText.size(), 171u);
  EXPECT_TRUE(usageText.starts_with("Usage:\n\nlorix <name of Go binary>\n\n"));
}

TEST(OptionsTest, HelpWords) {
  for (const char* w : {"-?", "-h", "help", "-help", "--help"}) EXPECT_TRUE(isHelpWord(w)) << w;
  for (const char* w : {"Help", "-H", "help ", "--h", ""}) EXPECT_FALSE(isHelpWord(w)) << w;
}

}  // namespace
}  // namespace lorix
