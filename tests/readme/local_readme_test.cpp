// The README search under the GOPATH roots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "readme/readme.h"
#include "tests/readme/test_server.h"

namespace lorix {
namespace {

using testing::TempDir;

ReadmeHost withGopath(const std::string& value) {
  return testing::hostWithEnv({{"GOPATH", value}});
}

TEST(SourcesTest, PrefixesLongestFirst) {
  struct Case {
    std::string in;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"domain/owner/project/cmd/tool",
       {"domain/owner/project/cmd/tool", "domain/owner/project/cmd", "domain/owner/project",
        "domain/owner", "domain"}},
      {"", {""}},
      {"///", {""}},
      {"/domain/owner/", {"domain/owner", "domain"}},
      {"a//b", {"a//b", "a/", "a"}},  // empty elements stay
      {"d/o/p@v1.0.0/cmd", {"d/o/p@v1.0.0/cmd", "d/o/p@v1.0.0", "d/o", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sources(c.in), c.want);
  }
}

TEST(FindLocalReadmeTest, TriesShorterPrefixesBeforeTheNextName) {
  TempDir g;
  const ReadmeHost host = withGopath(g.str());
  g.write("src/domain/owner/project/README", "plain readme\n");
  std::vector<std::string> tried;
  auto got = findLocalReadme("domain/owner/project", host, &tried);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  const std::string G = g.str();
  EXPECT_EQ(tried, (std::vector<std::string>{
                       G + "/src/domain/owner/project/README.md",
                       G + "/pkg/mod/domain/owner/project/README.md",
                       G + "/src/domain/owner/README.md",
                       G + "/pkg/mod/domain/owner/README.md",
                       G + "/src/domain/README.md",
                       G + "/pkg/mod/domain/README.md",
                       G + "/src/domain/owner/project/README",
                   }));
  EXPECT_EQ(got->text, "plain readme\n");
  EXPECT_EQ(got->source, G + "/src/domain/owner/project/README");
}

TEST(FindLocalReadmeTest, ReadmeMdAtShorterPrefixWinsOverOtherNameAtFullPath) {
  TempDir g;
  const ReadmeHost host = withGopath(g.str());
  g.write("src/d/o/p/cmd/tool/README", "deep\n");
  g.write("src/d/o/p/README.md", "project\n");
  auto got = findLocalReadme("d/o/p/cmd/tool", host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->source, g.str() + "/src/d/o/p/README.md");
  EXPECT_EQ(got->text, "project\n");
}

TEST(FindLocalReadmeTest, FirstGopathEntryIsExhaustedBeforeTheSecond) {
  TempDir g1, g2;
  const ReadmeHost host = withGopath(g1.str() + ":" + g2.str());
  g1.write("src/d/o/p/README.markdown", "first entry, last name\n");
  g2.write("src/d/o/p/README.md", "second entry, first name\n");
  std::vector<std::string> tried;
  auto got = findLocalReadme("d/o/p", host, &tried);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->source, g1.str() + "/src/d/o/p/README.markdown");
  EXPECT_EQ(tried.size(), 4u * 3u * 2u - 5u);  // the last name at the first prefix and root

  // Only the second entry has one: the whole first entry is tried, then the second.
  std::filesystem::remove(g1.path() / "src/d/o/p/README.markdown");
  tried.clear();
  got = findLocalReadme("d/o/p", host, &tried);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->source, g2.str() + "/src/d/o/p/README.md");
  EXPECT_EQ(tried.size(), 4u * 3u * 2u + 1u);
}

TEST(FindLocalReadmeTest, ModuleCachePathKeepsTheVersionInTheDirectoryName) {
  TempDir g;
  const ReadmeHost host = withGopath(g.str());
  g.write("pkg/mod/d/o/p@v1.2.3/README.md", "module readme\n");
  std::vector<std::string> tried;
  auto got = findLocalReadme("d/o/p@v1.2.3/cmd/tool", host, &tried);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->source, g.str() + "/pkg/mod/d/o/p@v1.2.3/README.md");
  EXPECT_EQ(tried.size(), 6u);  // third prefix, second root
}

TEST(FindLocalReadmeTest, EmptyAndSlashPaddedImportPaths) {
  TempDir g;
  const ReadmeHost host = withGopath(g.str());
  std::vector<std::string> tried;
  auto got = findLocalReadme("", host, &tried);
  ASSERT_FALSE(got.has_value());
  ASSERT_EQ(tried.size(), 8u);  // one prefix, four names, two roots
  EXPECT_EQ(tried[0], g.str() + "/src/README.md");
  EXPECT_EQ(tried[1], g.str() + "/pkg/mod/README.md");

  std::vector<std::string> padded, plain;
  (void)findLocalReadme("//d/o/", host, &padded);
  (void)findLocalReadme("d/o", host, &plain);
  EXPECT_EQ(padded, plain);
}

TEST(FindLocalReadmeTest, EmptyFileIsAnEmptyReadmeAndAFifoIsRefused) {
  TempDir g;
  const ReadmeHost host = withGopath(g.str());
  g.write("src/d/o/p/README.md", "");
  auto got = findLocalReadme("d/o/p", host);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "");

  // A FIFO with no writer neither blocks the search nor passes for an empty README: like a
  // directory, it opens but is no file to read, and the search ends there.
  std::filesystem::create_directories(g.path() / "src/f/o/p");
  const std::string fifo = (g.path() / "src/f/o/p/README.md").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  g.write("src/f/o/p/README", "never reached\n");
  got = findLocalReadme("f/o/p", host);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(), "error reading from file " + fifo + ": not a regular file");
}

TEST(FindLocalReadmeTest, ErrorTexts) {
  TempDir g;
  const ReadmeHost host = withGopath(g.str() + ":");
  const std::string G = g.str();

  auto got = findLocalReadme("a/b", host);
  ASSERT_FALSE(got.has_value());
  // The last candidate is in the empty second entry, so it is relative.
  EXPECT_EQ(got.error().text(), "no README found for a/b in any of [" + G +
                                    " ]\n: README not found at location "
                                    "pkg/mod/a/README.markdown: No such file or directory");

  // Outside text reaches the message in caret notation only.
  got = findLocalReadme("a\x1b]0;x\a", host);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().msg(), "no README found for a^[]0;x^G in any of [" + G + " ]\n");

  // A NUL byte in the import path must not cut the path to the directory G/src/d.
  std::filesystem::create_directories(g.path() / "src/d");
  got = findLocalReadme(std::string("d\0", 2), host);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().msg().starts_with("no README found for d^@ in any of"))
      << got.error().text();

  // A directory opens but cannot be read; the search ends there.
  std::filesystem::create_directories(g.path() / "src/d/o/p/README.md");
  g.write("src/d/o/p/README", "never reached\n");
  got = findLocalReadme("d/o/p", host);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "error reading from file " + G + "/src/d/o/p/README.md: Is a directory");

  // A file too large to be a README is refused, not allocated.
  std::filesystem::path big = g.write("src/big/o/p/README.md", "");
  std::filesystem::resize_file(big, maxReadmeFileSize + 1);
  got = findLocalReadme("big/o/p", host);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "error reading from file " + big.string() + ": file is larger than 64 MiB");
}

}  // namespace
}  // namespace lorix
