// While lorix waits for a download, a terminal on standard error shows which URL it waits for;
// a pipe never sees that line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "tests/e2e/process.h"
#include "tests/readme/test_server.h"

namespace lorix {
namespace {

namespace fs = std::filesystem;

// Runs `program` with standard output and error on a new pseudo-terminal of 200 columns,
// calls `until` with what the terminal has shown so far after every read, and once it answers
// true (or after 20 s) sends SIGTERM; returns everything shown.
std::string runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env,
                          const std::function<bool(const std::string&)>& until) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = 200;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return "openpty failed";
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& s : argStrings) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    bool overridden = false;
    for (const std::string& o : env) overridden = overridden || o.starts_with(key + "=");
    if (!overridden && !key.ends_with("_proxy") && !key.ends_with("_PROXY")) {
      envStrings.push_back(kv);
    }
  }
  for (auto& s : envStrings) envp.push_back(const_cast<char*>(s.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(slave);
  if (rc != 0) {
    ::close(master);
    return "spawn failed";
  }
  std::string shown;
  bool signalled = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    if (!signalled && (until(shown) || std::chrono::steady_clock::now() > deadline)) {
      ::kill(pid, SIGTERM);
      signalled = true;
    }
    pollfd pfd{master, POLLIN, 0};
    if (::poll(&pfd, 1, 100) < 0) break;
    if (pfd.revents == 0) continue;
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has gone
    shown.append(buf, static_cast<std::size_t>(n));
  }
  ::close(master);
  ::waitpid(pid, nullptr, 0);
  return shown;
}

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = testing::TestServer::start(why);
    ASSERT_NE(server_, nullptr) << why;
    fs::create_directories(tmp_.path() / "bin");
    hello_ = (tmp_.path() / "bin" / "hello").string();
    fs::copy_file(fs::path(LORIX_SOURCE_DIR) / "demo/bin/hello", hello_);
  }
  // Every download stalls and times out after half a second.
  std::vector<std::string> env() const {
    return {"GOPATH=" + (tmp_.path() / "gopath").string(),
            "LORIX_TEST_PRIMARY_RAW_HOST=" + server_->hostPort() + "/stall",
            "LORIX_TEST_CA_FILE=" + server_->caFile(), "LORIX_TEST_TIMEOUT_MS=500"};
  }
  std::string url(const std::string& name) const {
    return "https://" + server_->hostPort() + "/stall/lorix-dev/hello/master/" + name;
  }

  std::unique_ptr<testing::TestServer> server_;
  testing::TempDir tmp_;
  std::string hello_;
};

TEST_F(StatusLineTest, TerminalShowsEachUrlInPlaceAndErasesIt) {
  const std::string erase = "\r\x1b[K";
  const std::string first = erase + "Downloading " + url("README.md");
  const std::string second = erase + "Downloading " + url("README");
  std::string shown = runOnTerminal(
      LORIX_TESTHOOKS_BIN, {"-r", hello_}, env(),
      // url("README") is a prefix of url("README.md"): wait for both lines.
      [&](const std::string& s) { return s.find(first + second) != std::string::npos; });
  SCOPED_TRACE(testing::visible(shown));
  // The import path line, then the first URL once it has waited, then the second in its place
  // (no newline in between), then the line erased before the signal's diagnostic.
  const std::string want =
      "github.com/lorix-dev/hello\r\n" + first + second + erase + "received signal terminated\r\n";
  EXPECT_EQ(shown, want);
}

TEST_F(StatusLineTest, PipeNeverSeesIt) {
  testing::ProcessOptions o;
  for (const std::string& kv : env())
    o.env[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
  o.env["https_proxy"] = std::nullopt;
  o.env["HTTPS_PROXY"] = std::nullopt;
  const testing::TestServer& server = *server_;
  o.onStart = [&server](pid_t pid) {
    // Two requests seen: the first has timed out after half a second.
    for (int i = 0; i < 200 && server.requests().size() < 2; ++i) usleep(50 * 1000);
    kill(pid, SIGTERM);
  };
  testing::ProcessResult r = testing::runProcess(LORIX_TESTHOOKS_BIN, {"-r", hello_}, o);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "github.com/lorix-dev/hello\nreceived signal terminated\n");
  EXPECT_GE(server_->requests().size(), 2u);
}

}  // namespace
}  // namespace lorix
