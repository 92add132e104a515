// A signal that arrives while lorix waits for a download, or while it works on local files,
// ends the run with status 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/e2e/process.h"
#include "tests/readme/test_server.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;

TEST(SignalEndToEndTest, SignalDuringADownloadEndsWithStatusOne) {
  std::string why;
  auto server = testing::TestServer::start(why);
  ASSERT_NE(server, nullptr) << why;
  testing::TempDir tmp;
  fs::create_directories(tmp.path() / "bin");
  fs::path hello = tmp.path() / "bin" / "hello";
  fs::copy_file(fs::path(LORIX_SOURCE_DIR) / "demo/bin/hello", hello);

  for (auto [sig, name] : {std::pair{SIGTERM, "terminated"}, std::pair{SIGINT, "interrupt"}}) {
    SCOPED_TRACE(name);
    server->clearRequests();
    testing::ProcessOptions o;
    // Every request goes to a path on which the server answers only after a minute.
    o.env = {{"GOPATH", (tmp.path() / "gopath").string()},
             {"LORIX_TEST_PRIMARY_RAW_HOST", server->hostPort() + "/stall"},
             {"LORIX_TEST_CA_FILE", server->caFile()},
             {"LORIX_TEST_TIMEOUT_MS", "30000"},
             {"https_proxy", std::nullopt},
             {"HTTPS_PROXY", std::nullopt}};
    o.onStart = [sig, &server](pid_t pid) {
      for (int i = 0; i < 200 && server->requests().empty(); ++i) usleep(50 * 1000);
      kill(pid, sig);
    };
    testing::ProcessResult r = testing::runProcess(LORIX_TESTHOOKS_BIN, {"-r", hello.string()}, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("github.com/lorix-dev/hello\nreceived signal ") + name + "\n");
    EXPECT_EQ(r.status, 1);
  }
}

// Without a download lorix starts no watcher thread: a signal during the work on local files
// waits, blocked, and is reported before anything is written. The child starts with the
// signal blocked, so that it stays pending however early it comes.
TEST(SignalEndToEndTest, SignalDuringLocalWorkIsReportedBeforeTheOutput) {
  testing::TempDir tmp;
  fs::path readme = tmp.path() / "gopath/src/github.com/lorix-dev/hello/README.md";
  fs::create_directories(readme.parent_path());
  // Large enough that the run is still going when the signal comes.
  std::string text;
  while (text.size() < (4u << 20)) text += "Some *text* of the README, with `code` in it.\n";
  testing::writeFile(readme, text);
  const std::string hello = (fs::path(LORIX_SOURCE_DIR) / "demo/bin/hello").string();

  for (auto [sig, name] : {std::pair{SIGTERM, "terminated"}, std::pair{SIGINT, "interrupt"}}) {
    SCOPED_TRACE(name);
    testing::ProcessOptions o;
    o.env = {{"GOPATH", (tmp.path() / "gopath").string()}};
    o.blockedSignals = {sig};
    o.onStart = [sig](pid_t pid) { kill(pid, sig); };
    testing::ProcessResult r = testing::runProcess(LORIX_BIN, {hello}, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("github.com/lorix-dev/hello\nreceived signal ") + name + "\n");
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace
}  // namespace lorix
