#include "text/terminal.h"

#include <sys/ioctl.h>

#include <cstdlib>

namespace text {

std::uint64_t terminalWidth(int fd, std::uint64_t fallback) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return fallback;
}

bool noColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

}  // namespace text
