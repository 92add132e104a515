// A signal that arrives while lorix waits for a download ends the run with status 1.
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

}  // namespace
}  // namespace lorix
