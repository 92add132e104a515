// Runs the built lorix binary and checks its exact output and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cli/config.h"
#include "markdown/ansi.h"
#include "markdown/markdown.h"
#include "tests/e2e/process.h"
#include "tests/testing/testing.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::runProcess;

// LORIX_BIN comes from the build. runProcess passes it as argv[0], which is why this path appears
// in every "Usage of" line.
const std::string kBin = LORIX_BIN;
// The usage text and module info go to standard output, while the flag listing goes to standard
// error.
const std::string kUsage =
    "Usage:\n\nlorix <name of Go binary>\n\nlorix is man for Go binaries. It attempts to fetch the "
    "README file of a Go binary's project and displays it in the terminal, if found.\n\n";
const std::string kListing =
    "  -r\tSkip local search (as the local file may be outdated)\n  -v\tVerbose error output\n";

// Built from the config values, so the expected text follows the module path and version the build
// defines.
std::string moduleInfo() {
  return std::string("\nModule info: ") + config::modulePath + " " + config::moduleVersion + "\n";
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "gopath");
    fs::create_directories(dir_ / "bin");
  }

  // An environment with nothing on the search path, an empty GOPATH and every HTTPS request
  // sent to a closed local port, so no test can reach the internet.
  ProcessOptions isolated() const {
    ProcessOptions o;
    // Removing no_proxy and NO_PROXY stops an inherited exclusion list from routing some host
    // around the closed proxy port. HOME also points into the temporary directory.
    o.env = {{"PATH", (dir_ / "bin").string()},
             {"GOPATH", (dir_ / "gopath").string()},
             {"HOME", dir_.string()},
             {"https_proxy", "http://127.0.0.1:9"},
             {"HTTPS_PROXY", "http://127.0.0.1:9"},
             {"all_proxy", "http://127.0.0.1:9"},
             {"no_proxy", std::nullopt},
             {"NO_PROXY", std::nullopt}};
    o.cwd = dir_.string();
    return o;
  }

  ProcessResult lorix(const std::vector<std::string>& args) const {
    return runProcess(kBin, args, isolated());
  }

  testing::TempDir tmp_;
  // A reference into tmp_. It is declared after tmp_, so tmp_ is constructed first and the
  // reference is valid by the time SetUp runs.
  const fs::path& dir_ = tmp_.path();
};

// Every list here leaves zero or two names: "foo -v" gives two because parsing stops at foo, and a
// lone "--" gives none. Each prints the usage with status 0.
TEST_F(CliTest, UsageForAnythingButOneName) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"foo", "bar"}, {"foo", "-v"}, {"-v", "-r"}, {"--"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    ProcessResult r = lorix(args);
    EXPECT_EQ(r.out, kUsage + moduleInfo());
    EXPECT_EQ(r.err, "Usage of " + kBin + ":\n" + kListing);
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(CliTest, OptionErrorsAndHelpOption) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  // Help options print only the listing and exit 0, even when a name follows. Option errors print
  // one message line before the listing and exit 2.
  const Case cases[] = {
      {{"-h"}, "", 0},
      {{"--help", "foo"}, "", 0},
      {{"-?"}, "flag provided but not defined: -?\n", 2},
      {{"-v=maybe", "foo"}, "invalid boolean value \"maybe\" for -v: parse error\n", 2},
      {{"---v", "foo"}, "bad flag syntax: ---v\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult r = lorix(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + "Usage of " + kBin + ":\n" + kListing);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(CliTest, HelpWordsShowOwnReadme) {
  const std::string readme = "# lorix\n\nOwn *README*.\n";
  // The README is placed under GOPATH/src/<importPath>, where a help word makes lorix look for its
  // own project.
  fs::path own = dir_ / "gopath" / "src" / config::importPath;
  fs::create_directories(own);
  testing::writeFile(own / "README.md", readme);

  // The expected bytes come from the same library, at width 80 with lorix's extension set; lorix
  // adds one newline after the rendered text.
  auto renderer = markdown::AnsiRenderer(80, 0);
  const std::string rendered = markdown::MarkdownOptions(
      readme, renderer.get(),
      {.Extensions = markdown::EXTENSION_SET_LORIX, .ReferenceOverride = {}});
  // After "--" the help words are names rather than options, so "-h" shows the README instead of
  // the listing. A "-v" before "--" does not change the output.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"help"}, {"--", "-h"}, {"--", "-?"}, {"--", "--help"}, {"-v", "--", "-help"}}) {
    SCOPED_TRACE(args.back());
    ProcessResult r = lorix(args);
    EXPECT_EQ(r.out, rendered + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(CliTest, HelpWordWithoutOwnReadmeFallsBackToUsage) {
  ProcessResult r = lorix({"help"});
  EXPECT_EQ(r.out, kUsage + moduleInfo());
  EXPECT_EQ(r.err, "Usage of " + kBin + ":\n" + kListing);
  EXPECT_EQ(r.status, 0);
}

// An unknown name is reported with status 0. With -v a second line lists the directories searched:
// PATH, then GOPATH, joined by a colon.
TEST_F(CliTest, CommandNotFound) {
  ProcessResult r = lorix({"no-such-name"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "no-such-name: command not found\n");
  EXPECT_EQ(r.status, 0);

  ProcessResult v = lorix({"-v", "no-such-name"});
  EXPECT_EQ(v.err, "no-such-name: command not found\nno-such-name not found in any of " +
                       (dir_ / "bin").string() + ":" + (dir_ / "gopath").string() + "\n");
  EXPECT_EQ(v.status, 0);
}

// Control characters are shown in caret notation so the message stays one line: newline as ^J, ESC
// as ^[, BEL as ^G. Valid UTF-8 and the lone 0xff byte pass through unchanged, while the two-byte
// C1 character U+009B becomes ^[[. A 100,000-byte name is not shortened.
TEST_F(CliTest, HostileArgumentsStayWholeLines) {
  struct Case {
    std::string arg;
    std::string err;
  };
  const Case cases[] = {
      {"a\nb", "a^Jb: command not found\n"},
      {"\x1b]52;c;aGk=\x07", "^[]52;c;aGk=^G: command not found\n"},
      {"caf\xc3\xa9\xff\xc2\x9b", "caf\xc3\xa9\xff^[[: command not found\n"},
      {std::string(100000, 'x'), std::string(100000, 'x') + ": command not found\n"},
  };
  for (const auto& c : cases) {
    ProcessResult r = lorix({c.arg});
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(CliTest, NoGoExecutable) {
  fs::path text = dir_ / "bin" / "notgo";
  testing::writeFile(text, "#!/bin/sh\necho hi\n");
  // The script has to be executable for the PATH lookup to find it. Its missing Go source path is
  // what produces the message.
  fs::permissions(text, fs::perms::owner_all);
  ProcessResult r = lorix({"notgo"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No source path in " + text.string() + " - notgo is perhaps no Go binary\n");
  EXPECT_EQ(r.status, 0);

  ProcessResult v = lorix({"-v", "notgo"});
  EXPECT_TRUE(v.err.starts_with("No source path in " + text.string() +
                                " - notgo is perhaps no Go binary\nmain path not found: "))
      << v.err;
}

}  // namespace
}  // namespace lorix
