// The lorix binary end to end: a Go executable whose README is planted in a temporary GOPATH,
// or served by the HTTPS test server when -r skips the local search.
#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/process.h"
#include "tests/readme/test_server.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestServer;

// Runs `bin` with `args` and the test's environment changed by `env`; stdin is empty.
testing::ProcessResult runLorix(const std::string& bin, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env) {
  testing::ProcessOptions o;
  for (const auto& [k, v] : env) o.env[k] = v;
  return testing::runProcess(bin, args, o);
}

class ReadmeEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.path() / "bin");
    hello_ = tmp_.path() / "bin" / "hello";
    fs::copy_file(fs::path(LORIX_SOURCE_DIR) / "demo/bin/hello", hello_);
    gopath_ = tmp_.path() / "gopath";
    tmp_.write("gopath/src/github.com/lorix-dev/hello/README.md",
               "Planted README for the hello program.\n");
  }

  TempDir tmp_;
  fs::path hello_, gopath_;
};

TEST_F(ReadmeEndToEndTest, PrintsTheLocalReadmeAndItsPath) {
  testing::ProcessResult r = runLorix(LORIX_BIN, {hello_.string()}, {{"GOPATH", gopath_.string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Planted README for the hello program."), std::string::npos)
      << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("\n\n(Source: " + gopath_.string() +
                              "/src/github.com/lorix-dev/hello/README.md)\n\n"))
      << r.out << r.err;
}

TEST_F(ReadmeEndToEndTest, RemoteOnlyDownloadsFromTheRawFileHost) {
  std::string why;
  auto server = TestServer::start(why);
  ASSERT_NE(server, nullptr) << why;
  server->put("lorix-dev/hello/master/README.md", "Downloaded README for hello.\n");
  std::map<std::string, std::string> env = {
      {"GOPATH", gopath_.string()},
      {"LORIX_TEST_PRIMARY_RAW_HOST", server->hostPort()},
      {"LORIX_TEST_CA_FILE", server->caFile()},
      {"LORIX_TEST_TIMEOUT_MS", "5000"},
      {"https_proxy", ""},
      {"HTTPS_PROXY", ""},
  };
  testing::ProcessResult r = runLorix(LORIX_TESTHOOKS_BIN, {"-r", hello_.string()}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Downloaded README for hello."), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("\n\n(Source: https://" + server->hostPort() +
                              "/lorix-dev/hello/master/)\n\n"))
      << r.out << r.err;
  EXPECT_EQ(server->requests(), std::vector<std::string>{"/lorix-dev/hello/master/README.md"});
}

// A module-mode build installed from a module cache at v1.0.0 (modcache-linux-amd64 among the
// Go fixtures, whose build-information record holds "mod example.com/owner/tool v1.0.0"), with
// its README in a hand-made module cache: the import path carries no version, so only the
// record's main module leads there.
TEST(ModuleCacheEndToEndTest, FindsTheReadmeOfTheExactVersion) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "bin");
  fs::create_directories(tmp.path() / "gopath");
  fs::path tool = tmp.path() / "bin" / "tool";
  fs::copy_file(fs::path(LORIX_GO_FIXTURES) / "modcache-linux-amd64", tool);
  tmp.write("modcache/example.com/owner/tool@v0.9.0/README.md", "Older version.\n");
  fs::path readme =
      tmp.write("modcache/example.com/owner/tool@v1.0.0/README.md", "The tool at v1.0.0.\n");
  // Downloads would go to a closed local port: only the module cache can answer.
  testing::ProcessResult r = runLorix(LORIX_BIN, {tool.string()},
                                      {{"GOPATH", (tmp.path() / "gopath").string()},
                                       {"GOMODCACHE", (tmp.path() / "modcache").string()},
                                       {"https_proxy", "http://127.0.0.1:9"},
                                       {"HTTPS_PROXY", "http://127.0.0.1:9"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("The tool at v1.0.0."), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("\n\n(Source: " + readme.string() + ")\n\n")) << r.out << r.err;
}

}  // namespace
}  // namespace lorix
