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
bool statusShown = false;  // guarded by logMutex
bool statusEnded = false;  // guarded by logMutex

// Writes all of `s`, retrying after interruptions; gives up quietly when it cannot.
void writeAll(std::string_view s) {
  const char* p = s.data();
  std::size_t left = s.size();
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

// Carriage return, then erase to the end of the row.
constexpr std::string_view eraseRow = "\r\x1b[K";

}  // namespace

void logStatus(std::string_view row) {
  std::string line(eraseRow);
  text::appendCaret(line, row);
  std::lock_guard lock(logMutex);
  if (statusEnded) return;
  writeAll(line);
  statusShown = true;
}

void clearStatus() {
  std::lock_guard lock(logMutex);
  if (statusShown) writeAll(eraseRow);
  statusShown = false;
}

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
  if (statusShown) {
    // A diagnostic in the middle of the downloads (a signal's) is the run's last word.
    line.insert(0, eraseRow);
    statusShown = false;
    statusEnded = true;
  }
  writeAll(line);
}

}  // namespace lorix
