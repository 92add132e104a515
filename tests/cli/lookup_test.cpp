/*
 * Tests GOPATH listing and executable lookup against FakeHost, which answers the LookupHost
 * callbacks from a made-up environment, working directory and file table, so no real file system
 * is touched. Each test builds a FakeHost, takes a LookupHost from it under POSIX or Windows path
 * rules, and calls gopath or getExecPath. The cases fix the search order across PATH, GOPATH and
 * the working directory, how empty and unset variables differ, the Windows extension rules, and
 * the exact error texts.
 */
#include "cli/lookup.h"

#include <gtest/gtest.h>

#include <map>

namespace lorix {
namespace {

using FileKind = LookupHost::FileKind;
using Env = std::map<std::string, std::string>;

// A host with a made-up environment and file system.
struct FakeHost {
  // The defaults give an empty environment, no files and "/work" as the working directory; passing
  // std::nullopt as wd makes workingDirectory fail.
  FakeHost(std::map<std::string, std::string> e = {}, std::map<std::string, FileKind> f = {},
           std::optional<std::string> wd = "/work")
      : env(std::move(e)), files(std::move(f)), cwd(std::move(wd)) {}

  std::map<std::string, std::string> env;
  std::map<std::string, FileKind> files;
  // An empty optional makes workingDirectory return an error whose text getExecPath puts into its
  // own message, as Errors checks.
  std::optional<std::string> cwd;

  // The returned host keeps this and the address of rules, so the FakeHost and the rules object
  // must outlive every use of it.
  LookupHost host(const PathRules& rules = PathRules::posix()) const {
    return LookupHost{
        .rules = &rules,
        .env = [this](const std::string& k) -> std::optional<std::string> {
          auto it = env.find(k);
          // A missing key gives nullopt, which differs from a present empty value; the "no home"
          // and "empty home" cases depend on the two being told apart.
          if (it == env.end()) return std::nullopt;
          return it->second;
        },
        .workingDirectory = [this]() -> Result<std::string> {
          if (!cwd) return fail("no such file or directory");
          return *cwd;
        },
        .stat =
            [this](const std::string& p) {
              // Paths are matched as exact strings, so "foo" and "/work/foo" are separate entries,
              // and any path not listed is missing.
              auto it = files.find(p);
              return it == files.end() ? FileKind::missing : it->second;
            },
        .builtinGoroot = "",
    };
  }
};

// GOPATH is split with empty entries kept. When it is unset, HOME plus "/go" is used unless that
// equals GOROOT, even with GOROOT's trailing slash, and without a usable home the result is one
// empty entry.
TEST(GopathTest, Entries) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"list", {{"GOPATH", "/a:/b"}}, {"/a", "/b"}},
      {"empty entries kept", {{"GOPATH", "/a::/b:"}}, {"/a", "", "/b", ""}},
      {"default from home", {{"HOME", "/home/u"}}, {"/home/u/go"}},
      {"no home", {}, {""}},
      {"empty home", {{"HOME", ""}}, {""}},
      {"home/go is GOROOT", {{"HOME", "/home/u"}, {"GOROOT", "/home/u/go/"}}, {""}},
      {"GOROOT elsewhere", {{"HOME", "/home/u"}, {"GOROOT", "/usr/lib/go"}}, {"/home/u/go"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(c.env);
    EXPECT_EQ(gopath(fake.host()), c.want);
  }
}

// Windows rules split on ";" and take the home from USERPROFILE, ignoring HOME, joining it with a
// backslash.
TEST(GopathTest, WindowsRules) {
  FakeHost fake(Env{{"GOPATH", "C:\\a;D:\\b"}});
  EXPECT_EQ(gopath(fake.host(PathRules::windows())), (std::vector<std::string>{"C:\\a", "D:\\b"}));
  FakeHost home(Env{{"USERPROFILE", "C:\\Users\\u"}, {"HOME", "/ignored"}});
  EXPECT_EQ(gopath(home.host(PathRules::windows())),
            (std::vector<std::string>{"C:\\Users\\u\\go"}));
}

// PATH is searched first, then each GOPATH entry itself (not its bin), then the working directory;
// only FileKind::executable counts as a hit. A "./" name is returned as given even when PATH holds
// the same name, while a relative "tools/foo" is still joined to GOPATH.
TEST(GetExecPathTest, SearchOrder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::map<std::string, FileKind> files;
    std::string arg;
    std::string want;  // empty: not found
  };
  // An empty PATH, or an empty entry in it, stands for the working directory and yields the bare
  // name. An unset PATH adds no entry, so GOPATH comes first and the working directory then yields
  // the joined "/work/foo".
  const Case cases[] = {
      {"on PATH, GOPATH not consulted",
       {{"PATH", "/bin:/usr/bin"}, {"GOPATH", "/g"}},
       {{"/usr/bin/foo", FileKind::executable}, {"/g/foo", FileKind::executable}},
       "foo",
       "/usr/bin/foo"},
      {"second GOPATH entry",
       {{"PATH", "/bin"}, {"GOPATH", "/g1:/g2"}},
       {{"/g2/foo", FileKind::executable}},
       "foo",
       "/g2/foo"},
      {"GOPATH bin is not searched",
       {{"PATH", "/bin"}, {"GOPATH", "/g"}},
       {{"/g/bin/foo", FileKind::executable}},
       "foo",
       ""},
      {"working directory last",
       {{"PATH", "/bin"}, {"GOPATH", "/g"}},
       {{"/work/foo", FileKind::executable}},
       "foo",
       "/work/foo"},
      {"no execute bit",
       {{"PATH", "/bin"}, {"GOPATH", "/g"}},
       {{"/bin/foo", FileKind::file}},
       "foo",
       ""},
      {"directory is no hit",
       {{"PATH", "/bin"}, {"GOPATH", "/g"}},
       {{"/bin/foo", FileKind::directory}},
       "foo",
       ""},
      {"path tested directly",
       {{"PATH", "/bin"}, {"GOPATH", "/g"}},
       {{"./tools/foo", FileKind::executable}, {"/bin/foo", FileKind::executable}},
       "./tools/foo",
       "./tools/foo"},
      {"relative path under GOPATH",
       {{"PATH", "/bin"}, {"GOPATH", "/g"}},
       {{"/g/tools/foo", FileKind::executable}},
       "tools/foo",
       "/g/tools/foo"},
      {"empty PATH entry is the working directory",
       {{"PATH", ":/bin"}, {"GOPATH", "/g"}},
       {{"foo", FileKind::executable}},
       "foo",
       "foo"},
      {"empty name", {{"PATH", "/bin"}, {"GOPATH", "/g"}}, {}, "", ""},
      // Unset names no directory at all, so GOPATH comes before the working directory.
      {"unset PATH: GOPATH before the working directory",
       {{"GOPATH", "/work/g"}},
       {{"foo", FileKind::executable},
        {"/work/foo", FileKind::executable},
        {"/work/g/foo", FileKind::executable}},
       "foo",
       "/work/g/foo"},
      {"unset PATH: the working directory last",
       {{"GOPATH", "/g"}},
       {{"foo", FileKind::executable}, {"/work/foo", FileKind::executable}},
       "foo",
       "/work/foo"},
      {"empty PATH is the working directory",
       {{"PATH", ""}, {"GOPATH", "/work/g"}},
       {{"foo", FileKind::executable}, {"/work/g/foo", FileKind::executable}},
       "foo",
       "foo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(c.env, c.files);
    auto got = getExecPath(c.arg, fake.host());
    // An empty want means the lookup must fail; the error text itself is checked only in Errors.
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value());
    } else {
      // ASSERT stops the case before *got is read when the lookup failed, printing the error text
      // instead.
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(*got, c.want);
    }
  }
}

// The not-found text lists PATH and GOPATH as given, empty GOPATH entries included, and shows
// control bytes in the name in caret form. A failing working directory gets its own message with
// the host's text appended.
TEST(GetExecPathTest, Errors) {
  FakeHost fake(Env{{"PATH", "/bin:/usr/bin"}, {"GOPATH", "/g1::/g2"}});
  auto got = getExecPath("foo", fake.host());
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(), "foo not found in any of /bin:/usr/bin:/g1::/g2");

  FakeHost controls(Env{{"PATH", "/bin"}, {"GOPATH", "/g"}});
  auto escaped = getExecPath("a\nb\x1b", controls.host());
  ASSERT_FALSE(escaped.has_value());
  EXPECT_EQ(escaped.error().text(), "a^Jb^[ not found in any of /bin:/g");

  FakeHost noCwd(Env{{"PATH", "/bin"}, {"GOPATH", "/g"}}, {}, std::nullopt);
  auto lost = getExecPath("foo", noCwd.host());
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error().text(),
            "Unable to determine current directory: no such file or directory");
}

// Under Windows rules the working directory is tried before PATH, each PATHEXT extension is tried
// in its listed order and appears lowercased in the result, a plain file suffices, and a name that
// already has an extension is found as given.
TEST(GetExecPathTest, WindowsRules) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::map<std::string, FileKind> files;
    std::string arg;
    std::string want;
  };
  const Case cases[] = {
      {"PATHEXT default",
       {{"PATH", "C:\\bin"}},
       {{"C:\\bin\\foo.exe", FileKind::file}},
       "foo",
       "C:\\bin\\foo.exe"},
      {"working directory first",
       {{"PATH", "C:\\bin"}},
       {{"foo.exe", FileKind::file}, {"C:\\bin\\foo.exe", FileKind::file}},
       "foo",
       "foo.exe"},
      {"own PATHEXT",
       {{"PATH", "C:\\bin"}, {"PATHEXT", ".BAT;.EXE"}},
       {{"C:\\bin\\foo.bat", FileKind::file}, {"C:\\bin\\foo.exe", FileKind::file}},
       "foo",
       "C:\\bin\\foo.bat"},
      {"name with extension",
       {{"PATH", "C:\\bin"}},
       {{"C:\\bin\\foo.exe", FileKind::file}},
       "foo.exe",
       "C:\\bin\\foo.exe"},
      {"directory never counts",
       {{"PATH", "C:\\bin"}, {"GOPATH", "C:\\g"}},
       {{"C:\\bin\\foo.exe", FileKind::directory}},
       "foo",
       ""},
      {"GOPATH entry",
       {{"PATH", "C:\\bin"}, {"GOPATH", "C:\\g1;C:\\g2"}},
       {{"C:\\g2\\foo.exe", FileKind::file}},
       "foo",
       "C:\\g2\\foo.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The working directory is "C:\work", yet the "working directory first" case returns the bare
    // "foo.exe", so a hit there is reported unjoined.
    FakeHost fake(c.env, c.files, "C:\\work");
    auto got = getExecPath(c.arg, fake.host(PathRules::windows()));
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(*got, c.want);
    }
  }
  // The joining character is ":" even where lists are separated by ";".
  FakeHost fake(Env{{"PATH", "C:\\bin;D:\\bin"}, {"GOPATH", "C:\\g1;C:\\g2"}}, {}, "C:\\work");
  auto got = getExecPath("foo", fake.host(PathRules::windows()));
  ASSERT_FALSE(got.has_value());
  // PATH appears with its own ";" separators intact, while the GOPATH entries after it are
  // re-joined with ":".
  EXPECT_EQ(got.error().text(), "foo not found in any of C:\\bin;D:\\bin:C:\\g1:C:\\g2");
}

}  // namespace
}  // namespace lorix
