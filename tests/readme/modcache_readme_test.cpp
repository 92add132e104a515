// The README of the main module at its exact version in hand-made module caches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "readme/readme.h"
#include "tests/readme/test_server.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A host whose downloads all fail at once, without a request: the searches on disk decide.
struct OfflineHost {
  // Builds the host from the given environment alone, then points it at the member client. The
  // client is declared before host, so it already exists when the body takes its address.
  explicit OfflineHost(std::map<std::string, std::string> env)
      : host(testing::hostWithEnv(std::move(env))) {
    host.client = &client;
  }
  // Names a library that cannot be loaded, so every download fails with a "libcurl is not
  // available" error before any connection is made. Only the searches on disk can succeed.
  HttpsClient client{{.library = "libcurl-missing.so.0"}};
  ReadmeHost host;
};

const MainModule tool{"example.com/owner/tool", "v1.4.2"};

// The directory name must match the version exactly. v1.4.20 begins with v1.4.2, so a search that
// matched a prefix of the name, or took the newest version, would return the wrong text.
TEST(ModuleReadmeTest, ExactVersionOnly) {
  TempDir g;
  g.write("pkg/mod/example.com/owner/tool@v1.4.1/README.md", "older\n");
  g.write("pkg/mod/example.com/owner/tool@v1.4.20/README.md", "newer\n");
  g.write("pkg/mod/example.com/owner/tool@v1.4.2/README.md", "exact\n");
  OfflineHost h({{"GOPATH", g.str()}});
  auto got = findModuleReadme("example.com/owner/tool", tool, h.host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "exact\n");
  EXPECT_EQ(got->source, g.str() + "/pkg/mod/example.com/owner/tool@v1.4.2/README.md");

  // Through findReadme: the local search misses (no version in the import path), the module
  // cache finds it.
  auto found = findReadme("example.com/owner/tool/cmd/tool", {.mainModule = tool}, h.host);
  ASSERT_TRUE(found.has_value()) << found.error().text();
  EXPECT_EQ(found->text, "exact\n");

  // With the exact version gone, the neighbouring versions are not taken in its place, and the
  // search returns no value.
  fs::remove(g.path() / "pkg/mod/example.com/owner/tool@v1.4.2/README.md");
  EXPECT_FALSE(findModuleReadme("example.com/owner/tool", tool, h.host).has_value());
}

// GOMODCACHE, when set and non-empty, is searched before GOPATH's pkg/mod. An empty value counts
// as unset, and GOPATH entries are taken in the order they are listed.
TEST(ModuleReadmeTest, CacheRoots) {
  TempDir cache, g1, g2;
  const std::string rel = "example.com/owner/tool@v1.4.2/README.md";
  g1.write("pkg/mod/" + rel, "first GOPATH entry\n");
  g2.write("pkg/mod/" + rel, "second GOPATH entry\n");
  cache.write(rel, "GOMODCACHE\n");
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string want;
  };
  const Case cases[] = {
      {"GOMODCACHE first", {{"GOMODCACHE", cache.str()}, {"GOPATH", g1.str()}}, "GOMODCACHE\n"},
      {"empty GOMODCACHE", {{"GOMODCACHE", ""}, {"GOPATH", g1.str()}}, "first GOPATH entry\n"},
      {"GOPATH entries in order", {{"GOPATH", g1.str() + ":" + g2.str()}}, "first GOPATH entry\n"},
      // GOMODCACHE is one directory, not a list: "a:b" names no directory here.
      {"GOMODCACHE is no list", {{"GOMODCACHE", cache.str() + ":" + g1.str()}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OfflineHost h(c.env);
    auto got = findModuleReadme("example.com/owner/tool", tool, h.host);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(got->text, c.want);
    }
  }

  // Only the second entry has it: the first is tried in full, then the second.
  fs::remove(g1.path() / "pkg/mod" / rel);
  // Import path and module path are the same here, so each root has one directory to try. The four
  // names fail in g1's cache and the first name hits in g2's, which makes five candidates.
  OfflineHost h({{"GOPATH", g1.str() + ":" + g2.str()}});
  std::vector<std::string> tried;
  auto got = findModuleReadme("example.com/owner/tool", tool, h.host, &tried);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "second GOPATH entry\n");
  EXPECT_EQ(tried.size(), 5u);  // four names in the first, README.md in the second
}

// In both the path and the version, each upper-case letter becomes '!' followed by its lower-case
// form: BurntSushi gives !burnt!sushi and RC1 gives !r!c1, while '+' stays as it is.
TEST(ModuleReadmeTest, CaseEscaping) {
  TempDir g;
  g.write("pkg/mod/github.com/!burnt!sushi/toml@v1.2.0-!r!c1/README.md", "escaped\n");
  OfflineHost h({{"GOPATH", g.str()}});
  auto got = findModuleReadme("github.com/BurntSushi/toml/cmd/tomlv",
                              {"github.com/BurntSushi/toml", "v1.2.0-RC1"}, h.host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->source, g.str() + "/pkg/mod/github.com/!burnt!sushi/toml@v1.2.0-!r!c1/README.md");

  EXPECT_EQ(escapeModulePath("github.com/BurntSushi/TOML"), "github.com/!burnt!sushi/!t!o!m!l");
  EXPECT_EQ(escapeModuleVersion("v2.0.0+incompatible"), "v2.0.0+incompatible");
}

// The directories from the main package up to the module root are walked once for each name.
// README.md is tried at cmd/tool, at cmd and at the root before any other name is tried anywhere.
TEST(ModuleReadmeTest, MainPackageDirectoryFirstThenUpToTheModuleRoot) {
  TempDir g;
  const std::string m = g.str() + "/pkg/mod/example.com/owner/tool@v1.4.2";
  g.write("pkg/mod/example.com/owner/tool@v1.4.2/README.md", "module root\n");
  OfflineHost h({{"GOPATH", g.str()}});
  std::vector<std::string> tried;
  auto got = findModuleReadme("example.com/owner/tool/cmd/tool", tool, h.host, &tried);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "module root\n");
  EXPECT_EQ(tried, (std::vector<std::string>{m + "/cmd/tool/README.md", m + "/cmd/README.md",
                                             m + "/README.md"}));

  // The package's own README comes first, even under a later name.
  g.write("pkg/mod/example.com/owner/tool@v1.4.2/cmd/tool/README", "the command's own\n");
  // cmd/tool now holds README, but the name loop is the outer one, so README.md at the module root
  // still wins.
  got = findModuleReadme("example.com/owner/tool/cmd/tool", tool, h.host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "module root\n");  // README.md at the root before README anywhere
  fs::remove(m + "/README.md");
  // With the root README.md removed, all three README.md candidates miss. The walk for README then
  // starts at cmd/tool and hits there.
  got = findModuleReadme("example.com/owner/tool/cmd/tool", tool, h.host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "the command's own\n");

  // An import path outside the module, or with a part below it that the cache cannot hold,
  // searches the module root only.
  for (const char* src : {"example.com/other/cmd", "example.com/owner/tool/../../x",
                          "example.com/owner/toolbox/cmd"}) {
    SCOPED_TRACE(src);
    tried.clear();
    (void)findModuleReadme(src, tool, h.host, &tried);
    // None of these gives a directory below the module: one is another owner, one climbs out with
    // "..", and toolbox starts with the module's path as a string but is not below it as a path
    // element.
    ASSERT_FALSE(tried.empty());
    EXPECT_EQ(tried[0], m + "/README.md");
  }
}

// Here a candidate that exists but is no regular file is skipped, while findLocalReadme ends with
// an error at one. Trace: the directory, the FIFO and the looping link each miss for README.md,
// then README is tried from cmd/tool upward and found at the root.
TEST(ModuleReadmeTest, FilesThatAreNoReadmeGiveTheNextCandidate) {
  TempDir g;
  const std::string m = "pkg/mod/example.com/owner/tool@v1.4.2";
  fs::create_directories(g.path() / m / "cmd/tool/README.md");  // a directory
  // This FIFO has no writer, so the test would hang if the search waited to read it.
  ASSERT_EQ(::mkfifo((g.path() / m / "cmd/README.md").c_str(), 0644), 0);
  // A relative link named README.md that points at README.md, that is, at itself, so following it
  // fails with a loop.
  fs::create_directory_symlink("README.md", g.path() / m / "README.md");  // a loop
  g.write(m + "/README", "plain\n");
  OfflineHost h({{"GOPATH", g.str()}});
  auto got = findModuleReadme("example.com/owner/tool/cmd/tool", tool, h.host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "plain\n");
}

// The cache is used only for a main module whose version is neither "(devel)" nor empty, and not
// with -r. Directories for @(devel) and for an empty version are planted, so a search made with
// those versions would find them.
TEST(ModuleReadmeTest, WhenTheCacheIsSearched) {
  TempDir g;
  g.write("pkg/mod/example.com/owner/tool@v1.4.2/README.md", "cached\n");
  g.write("pkg/mod/example.com/owner/tool@(devel)/README.md", "devel\n");
  g.write("pkg/mod/example.com/owner/tool@/README.md", "no version\n");
  OfflineHost h({{"GOPATH", g.str()}});
  const std::string src = "example.com/owner/tool/cmd/tool";
  // Each case must fall through to the download, which fails with the offline client. The URL is
  // the last remote candidate, at the bare host.
  const std::string notFound =
      "Did not find a readme locally nor in the remote repository: failed to retrieve README: "
      "failed downloading the README from https://example.com/README.markdown: libcurl is not "
      "available";
  struct Case {
    const char* name;
    ReadmeSearch search;
  };
  const Case cases[] = {
      {"GOPATH-mode executable: no main module", {}},
      {"a build from a checkout", {.mainModule = MainModule{tool.path, "(devel)"}}},
      {"no version", {.mainModule = MainModule{tool.path, ""}}},
      {"-r", {.remoteOnly = true, .mainModule = tool}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = findReadme(src, c.search, h.host);
    ASSERT_FALSE(got.has_value()) << got->source;
    EXPECT_TRUE(got.error().text().starts_with(notFound)) << got.error().text();
  }
  std::vector<std::string> tried;
  // With "(devel)", findModuleReadme stops before it forms any candidate path.
  EXPECT_FALSE(findModuleReadme(src, {tool.path, "(devel)"}, h.host, &tried).has_value());
  EXPECT_TRUE(tried.empty());

  // The GOPATH trees come first.
  g.write("src/example.com/owner/tool/README.md", "GOPATH tree\n");
  // The GOPATH src tree is searched before the module cache, so its README wins even though the
  // cache holds the exact version.
  auto got = findReadme(src, {.mainModule = tool}, h.host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "GOPATH tree\n");
}

// Each path or version that could leave the cache, clash with the '!' escape, or carry bytes no
// module path may hold is refused before any candidate is tried. secret/README.md lies outside the
// cache and x@v1/README.md inside it, so a search that cleaned or cut such input could still
// return a value.
TEST(ModuleReadmeTest, HostileModulesStayInsideTheCache) {
  TempDir g;
  g.write("secret/README.md", "outside the cache\n");
  g.write("pkg/mod/x@v1/README.md", "");
  OfflineHost h({{"GOPATH", g.str()}});
  const std::string longElem(5000, 'a');
  const MainModule hostile[] = {
      {"../../secret", "v1"},
      {"/etc", "v1"},
      {"x/../..", "v1"},
      {"x/./y", "v1"},
      {"x//y", "v1"},
      {"x/", "v1"},
      {".x", "v1"},
      {"!x", "v1"},
      {"x\x1b[2J", "v1"},
      {std::string("x\0y", 3), "v1"},
      {"x\xff", "v1"},
      {"caf\xc3\xa9", "v1"},
      {longElem, "v1"},
      {"x", "v1/../../../secret"},
      {"x", "../secret"},
      {"x", ".."},
      {"x", "v1!"},
      {"x", "v1\n"},
      {"x", std::string(300, '1')},
      {"", "v1"},
  };
  for (const MainModule& m : hostile) {
    SCOPED_TRACE(testing::visible(m.path + " " + m.version));
    std::vector<std::string> tried;
    auto got = findModuleReadme(m.path, m, h.host, &tried);
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(tried.empty());
    // The message must not carry the escape byte itself. local_readme_test shows that such bytes
    // reach messages in caret notation.
    if (!got) {
      EXPECT_EQ(got.error().text().find('\x1b'), std::string::npos);
    }
  }
}

// The pseudo forms are vX.0.0-T-C (also shown with +incompatible), vX.Y.Z-pre.0.T-C and
// vX.Y.Z-0.T-C, with a 14-digit time and a 12-digit lower-case hex commit. The "-1." case shows
// that the part before the time must end in "0.".
TEST(IsPseudoVersionTest, ThreeFormsAndReleases) {
  struct Case {
    const char* v;
    bool pseudo;
  };
  const Case cases[] = {
      {"v0.0.0-20230102150405-abcdefabcdef", true},
      {"v2.0.0-20230102150405-abcdefabcdef+incompatible", true},
      {"v1.2.3-pre.0.20230102150405-abcdefabcdef", true},
      {"v1.2.4-0.20230102150405-abcdefabcdef", true},
      {"v1.2.3", false},
      {"v1.2.3-rc.1", false},
      {"v2.0.0+incompatible", false},
      {"v0.0.0-2023010215040-abcdefabcdef", false},   // 13-digit time
      {"v0.0.0-20230102150405-abcdefabcde", false},   // 11-digit commit
      {"v0.0.0-20230102150405-ABCDEFABCDEF", false},  // not lower-case hex
      {"v1.2.3-1.20230102150405-abcdefabcdef", false},
      {"(devel)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(isPseudoVersion(c.v), c.pseudo);
  }
}

}  // namespace
}  // namespace lorix
