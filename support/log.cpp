#include "support/log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "text/caret.h"

namespace lorix {
namespace {
std::mutex logMutex;
std::atomic<int> logFd{STDERR_FILENO};
}  // namespace

void setLogFd(int fd) { logFd = fd; }

void logLine(std::initializer_list<std::string_view> operands) {
  std::string line;
  bool first = true;
  for (std::string_view op : operands) {
    if (!first) line += ' ';
    first = false;
    text::appendCaret(line, op, /*keepNewline=*/true);
  }
  if (line.empty() || line.back() != '\n') line += '\n';

  std::lock_guard lock(logMutex);
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(logFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report to
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace lorix
