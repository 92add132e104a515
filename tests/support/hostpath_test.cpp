/*
 * Tests PathRules for POSIX and Windows: clean() folds repeated separators, "." and resolvable
 * ".." and turns empty input into ".", join() cleans what it builds, and dir() keeps the volume
 * and root.
 */
#include "support/hostpath.h"

#include <gtest/gtest.h>

namespace lorix {
namespace {

TEST(PathRulesTest, PosixClean) {
  const auto& p = PathRules::posix();
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},
      {"a//b/./c/", "a/b/c"},
      {"/../a", "/a"},
      {"a/../..", ".."},
      {"../../a/b/../c", "../../a/c"},
      {"/", "/"},
      {"./", "."},
      {"a/b/..", "a"},
  };
  // A rooted path drops leading "..", as in "/../a", while a relative one keeps them, as in
  // "a/../.." giving "..".
  for (const auto& [in, want] : cases) EXPECT_EQ(p.clean(in), want) << in;
}

TEST(PathRulesTest, PosixJoinDirAbs) {
  const auto& p = PathRules::posix();
  EXPECT_EQ(p.join({"", "foo"}), "foo");
  // All-empty parts give "", not ".", unlike clean("").
  EXPECT_EQ(p.join({"", ""}), "");
  EXPECT_EQ(p.join({"/g/", "src", "a/b/"}), "/g/src/a/b");
  // join() cleans its result, so "../x" cancels "src".
  EXPECT_EQ(p.join({"/g", "src", "../x"}), "/g/x");
  EXPECT_EQ(p.dir("/a/b/c.go"), "/a/b");
  EXPECT_EQ(p.dir("c.go"), ".");
  EXPECT_EQ(p.dir("/c.go"), "/");
  EXPECT_TRUE(p.isAbs("/a"));
  EXPECT_FALSE(p.isAbs("a/b"));
}

TEST(PathRulesTest, Windows) {
  const auto& w = PathRules::windows();
  EXPECT_TRUE(w.isAbs("C:\\Users"));
  EXPECT_TRUE(w.isAbs("C:/Users"));
  EXPECT_TRUE(w.isAbs("\\\\host\\share\\x"));
  EXPECT_FALSE(w.isAbs("/home/u"));
  // A drive letter without a separator is drive-relative, not absolute.
  EXPECT_FALSE(w.isAbs("C:x"));
  EXPECT_EQ(w.clean("C:/a//b/../c/"), "C:\\a\\c");
  EXPECT_EQ(w.clean("\\\\host\\share"), "\\\\host\\share");
  EXPECT_EQ(w.join({"C:", "a"}), "C:a");
  EXPECT_EQ(w.join({"C:\\g", "src", "x/y"}), "C:\\g\\src\\x\\y");
  EXPECT_EQ(w.dir("C:\\a\\b.go"), "C:\\a");
  // A drive-relative path with no directory part gives the drive followed by ".".
  EXPECT_EQ(w.dir("C:b.go"), "C:.");
  EXPECT_EQ(w.dir("\\\\host\\share\\b.go"), "\\\\host\\share\\");
  // The volume is "\\host\share": two backslashes, "host" (4), one backslash and "share" (5),
  // making 12 characters.
  EXPECT_EQ(w.volumeNameLength("\\\\host\\share\\x"), 12u);
}

}  // namespace
}  // namespace lorix
