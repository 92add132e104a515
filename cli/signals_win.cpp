// The signal watcher on Windows: a console control handler. Ctrl+C and Ctrl+Break count as
// the interrupt signal; closing the console, logging off and shutting down as terminate.
#include <windows.h>

#include "cli/signals.h"
#include "support/log.h"

namespace lorix {
namespace {

// The system runs the handler on a thread of its own, which plays the watcher's part.
BOOL WINAPI onControl(DWORD event) {
  const char* name = nullptr;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      name = "interrupt";
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      name = "terminated";
      break;
    default:
      return FALSE;
  }
  logLine({"received signal", name});
  // Work in progress on the main thread is abandoned without clean-up.
  ::TerminateProcess(::GetCurrentProcess(), 1);
  return TRUE;
}

}  // namespace

void blockSignals() {
  // A parent may have started lorix with Ctrl+C ignored (a new process group); take it back.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(onControl, TRUE);
}

// The handler runs on a thread of the system's whenever a control event comes: nothing waits
// for a watcher.
void watchSignals() {}
void exitOnPendingSignal() {}

}  // namespace lorix
