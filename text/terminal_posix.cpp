// The terminal's width on POSIX systems: the window size the terminal driver reports.
#include <sys/ioctl.h>

#include "text/terminal.h"

namespace text {

std::uint64_t terminalWidth(int fd, std::uint64_t fallback) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return fallback;
}

}  // namespace text
