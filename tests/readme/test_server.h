// Test helpers for README retrieval: a host with a made-up environment, and the HTTPS test
// server (https_server.py) on 127.0.0.1, started and stopped by the tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "readme/readme.h"
#include "tests/testing/testing.h"

namespace lorix::testing {

namespace fs = std::filesystem;

/// The system's file system and network with a made-up environment instead of the process's.
inline ReadmeHost hostWithEnv(std::map<std::string, std::string> env) {
  ReadmeHost host = ReadmeHost::system();
  host.env = [env = std::move(env)](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  return host;
}

/// The HTTPS test server. Serves the files under root(); see https_server.py for the special
/// paths. start() returns null, with the reason in `why`, when the server does not come up.
class TestServer {
 public:
  static std::unique_ptr<TestServer> start(std::string& why) {
    auto server = std::unique_ptr<TestServer>(new TestServer());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      why = "pipe failed";
      return nullptr;
    }
    std::string script = std::string(LORIX_TEST_DIR) + "/https_server.py";
    std::string dir = server->dir_.str();
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::execlp("python3", "python3", script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      why = "fork failed";
      return nullptr;
    }
    server->pid_ = pid;
    // The port line, or end of output if the server failed; certificates take a moment.
    std::string line;
    pollfd pfd{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&pfd, 1, 30000) > 0) {
      char buf[64];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    server->port_ = std::atoi(line.c_str());
    if (server->port_ <= 0) {
      why = "the test server did not start (python3 and openssl are needed)";
      return nullptr;
    }
    return server;
  }

  ~TestServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  int port() const { return port_; }
  /// "127.0.0.1:PORT"
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "https://" + hostPort() + path; }
  std::string caFile() const { return (dir_.path() / "ca.pem").string(); }
  std::string otherCaFile() const { return (dir_.path() / "other-ca.pem").string(); }
  /// Writes a file that the server serves under "/" + rel.
  void put(const std::string& rel, const std::string& content) const {
    dir_.write(fs::path("root") / rel, content);
  }
  /// The request paths received since the last clearRequests(), in order.
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    std::istringstream in(readFile(dir_.path() / "requests.log"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  /// The number of connections accepted since the last clearRequests().
  std::size_t connections() const {
    std::string log = readFile(dir_.path() / "requests.log.connections");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }
  void clearRequests() const {
    std::ofstream(dir_.path() / "requests.log", std::ios::trunc);
    std::ofstream(dir_.path() / "requests.log.connections", std::ios::trunc);
  }

 private:
  TestServer() = default;
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// Keeps proxies configured in the environment away from requests to the test server.
inline void unsetProxies() {
  for (const char* v :
       {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(v);
  }
}

}  // namespace lorix::testing
