// Access to the real Go executables the tests read: the committed builds of Debian's Go
// toolchain (unpacked into the build tree) and the pinned npm-published programs (fetched into
// a cache on first use).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testing/testing.h"

namespace lorix::test {

inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::string bytes = lorix::testing::readFile(path);
  return {bytes.begin(), bytes.end()};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  lorix::testing::writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

/// A fresh folder of this test process, removed at exit.
inline const std::string& tempDir() {
  static const lorix::testing::TempDir dir("lorix-goexe");
  static const std::string path = dir.str();
  return path;
}

/// Writes `bytes` to a new file in tempDir() and returns its path.
inline std::string tempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string path = tempDir() + "/" + name;
  writeFile(path, bytes);
  return path;
}

/// A copy of `file` whose build-information record is gone: the first byte of its magic is
/// overwritten, so only the symbol-table route is left.
inline std::string withoutBuildInfo(const std::string& file, const std::string& name) {
  auto bytes = readFile(file);
  static const std::vector<std::uint8_t> magic = {0xff, ' ', 'G', 'o', ' ', 'b', 'u',
                                                  'i',  'l', 'd', 'i', 'n', 'f', ':'};
  auto it = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end());
  EXPECT_NE(it, bytes.end()) << file << " has no build-information record";
  if (it != bytes.end()) *it = 0;
  return tempFile(name, bytes);
}

struct GoFixture {
  std::string name;
  std::string path;
  std::string buildInfoPath;  // what `go version -m` printed
  std::string symbolPath;     // the import path of main.main's source directory
};

inline std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string f;
  while (std::getline(ss, f, '\t')) out.push_back(f);
  return out;
}

/// The committed builds, from their expected.txt.
inline std::vector<GoFixture> goFixtures() {
  std::vector<GoFixture> out;
  std::ifstream in(std::string(LORIX_GO_FIXTURES) + "/expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto f = splitTabs(line);
    if (f.size() != 3) continue;
    out.push_back({f[0], std::string(LORIX_GO_FIXTURES) + "/" + f[0], f[1], f[2]});
  }
  EXPECT_GE(out.size(), 10u) << "fixtures missing from " << LORIX_GO_FIXTURES;
  return out;
}

inline std::string goFixture(const std::string& name) {
  return std::string(LORIX_GO_FIXTURES) + "/" + name;
}

struct NpmFixture {
  std::string package;
  std::string version;
  std::string path;
  std::string buildInfoPath;  // "-": a record without module information; "!": no record
  std::string symbolPath;
};

inline std::string npmCache() {
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c != nullptr && *c != '\0') {
    return std::string(c) + "/lorix/npm";
  }
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    return std::string(h) + "/.cache/lorix/npm";
  }
  return std::string(LORIX_BINARY_DIR) + "/npm-cache";
}

/// The pinned npm executables, fetched into the cache when missing. A fetch that fails is a
/// test failure, never a skip.
inline std::vector<NpmFixture> npmFixtures() {
  std::string cache = npmCache();
  std::string cmd =
      "bash '" + std::string(LORIX_TEST_DIR) + "/fetch-npm-fixtures.sh' '" + cache + "'";
  int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << "could not fetch the npm fixtures with: " << cmd;
  std::vector<NpmFixture> out;
  std::ifstream in(std::string(LORIX_TEST_DIR) + "/npm-fixtures.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto f = splitTabs(line);
    if (f.size() != 6) continue;
    std::string file = f[0];
    for (char& c : file) {
      if (c == '/') c = '_';
    }
    std::string path = cache + "/" + file + "-" + f[1] + ".exe";
    EXPECT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    out.push_back({f[0], f[1], path, f[4], f[5]});
  }
  EXPECT_GE(out.size(), 5u);
  return out;
}

}  // namespace lorix::test
