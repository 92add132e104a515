// The terminal's width on Windows: the width of the console's visible window, which is what
// a line fills (the screen buffer behind it may be wider).
#include <io.h>
#include <windows.h>

#include "text/terminal.h"

namespace text {

std::uint64_t terminalWidth(int fd, std::uint64_t fallback) {
  intptr_t handle = ::_get_osfhandle(fd);
  if (handle == -1 || handle == -2) return fallback;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(handle), &info)) return fallback;
  int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<std::uint64_t>(width) : fallback;
}

}  // namespace text
