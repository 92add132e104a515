#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cli/pager.h"
#include "cli/signals.h"
#include "support/platform.h"

extern char** environ;

namespace lorix {

namespace {

// Writes all of `text` to `fd`; false when the reader has gone (or another write error).
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The pager's environment: lorix's, with LESS=FRX when LESS is unset (quit when the text
// fits one screen, pass colours through, leave the text on the screen).
std::vector<char*> pagerEnvironment() {
  static char less[] = "LESS=FRX";
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  if (std::getenv("LESS") == nullptr) envp.push_back(less);
  envp.push_back(nullptr);
  return envp;
}

// In the child, between fork and exec (only async-signal-safe calls): the pager reads the
// pipe and gets the signals with their default actions, which lorix blocks or ignores.
[[noreturn]] void execPager(int readEnd, int writeEnd, int liveRead, char* const* argv,
                            char* const* envp) {
  ::close(liveRead);
  ::dup2(readEnd, STDIN_FILENO);
  ::close(readEnd);
  ::close(writeEnd);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve("/bin/sh", argv, envp);
  ::_exit(127);
}

// Waits until every process that holds the write end of the `live` pipe has ended: the pager
// and whatever it started. The shell that runs the pager command may end before the pager
// does (when it is told to terminate), so its end alone does not say the terminal is free.
// A pager that leaves a process of its own behind holds lorix for at most five seconds.
void awaitEnd(int live) {
  char byte;
  for (int waited = 0; waited < 5000; waited += 100) {
    pollfd p{live, POLLIN, 0};
    int ready = ::poll(&p, 1, 100);
    if (ready > 0 && ::read(live, &byte, 1) <= 0) return;
  }
}

}  // namespace

void writeOutput(std::string_view text) {
  std::optional<std::string> command;
  if (::isatty(STDOUT_FILENO) == 1)
    command = pagerCommand(platform::getEnv("LORIX_PAGER"), platform::getEnv("PAGER"));
  if (!command) {
    platform::writeStdout(text);
    return;
  }
  std::fflush(stdout);
  std::string sh = "sh", dashC = "-c";
  char* argv[] = {sh.data(), dashC.data(), command->data(), nullptr};
  std::vector<char*> envp = pagerEnvironment();
  int fds[2], live[2];
  if (::pipe(fds) != 0) {
    platform::writeStdout(text);
    return;
  }
  if (::pipe(live) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    platform::writeStdout(text);
    return;
  }
  beginPaging();
  pid_t pid = ::fork();
  if (pid == 0) execPager(fds[0], fds[1], live[0], argv, envp.data());
  ::close(fds[0]);
  ::close(live[1]);
  if (pid < 0) {
    ::close(fds[1]);
    ::close(live[0]);
    endPaging();
    platform::writeStdout(text);
    return;
  }
  setPagerProcess(pid);

  // A pager that quits early closes the pipe: the write fails with EPIPE instead of raising
  // SIGPIPE, and the rest of the text is dropped.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  writeAll(fds[1], text);
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  awaitEnd(live[0]);
  ::close(live[0]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  endPaging();  // does not return when lorix was told to terminate meanwhile

  // The shell could not find or run the pager (its statuses 127 and 126), so nothing was
  // shown.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    platform::writeStdout(text);
  }
}

}  // namespace lorix
