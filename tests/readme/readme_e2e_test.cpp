// The lorix binary end to end: a Go executable whose README is planted in a temporary GOPATH,
// or served by the HTTPS test server when -r skips the local search.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "tests/readme/test_server.h"

extern char** environ;

namespace lorix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestServer;

struct RunResult {
  std::string out, err;
  int status = -1;
};

// Runs `bin` with `args` and the test's environment changed by `env`; stdin is empty.
RunResult runLorix(const std::string& bin, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, const TempDir& tmp) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (!env.contains(kv.substr(0, kv.find('=')))) envStrings.push_back(kv);
  }
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {bin};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  fs::path outFile = tmp.path() / "stdout", errFile = tmp.path() / "stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    FILE* in = std::freopen("/dev/null", "r", stdin);
    FILE* out = std::freopen(outFile.c_str(), "w", stdout);
    FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    if (in && out && err) ::execve(bin.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  RunResult r;
  int wstatus = 0;
  if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    r.status = WEXITSTATUS(wstatus);
  }
  r.out = testing::readFile(outFile);
  r.err = testing::readFile(errFile);
  return r;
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
  RunResult r = runLorix(LORIX_BIN, {hello_.string()}, {{"GOPATH", gopath_.string()}}, tmp_);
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
  RunResult r = runLorix(LORIX_TESTHOOKS_BIN, {"-r", hello_.string()}, env, tmp_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Downloaded README for hello."), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("\n\n(Source: https://" + server->hostPort() +
                              "/lorix-dev/hello/master/)\n\n"))
      << r.out << r.err;
  EXPECT_EQ(server->requests(), std::vector<std::string>{"/lorix-dev/hello/master/README.md"});
}

}  // namespace
}  // namespace lorix
