#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "cli/signals.h"
#include "support/log.h"

namespace lorix {

void startSignalWatcher() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  std::thread([set] {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    logLine({"received signal", sig == SIGINT ? "interrupt" : "terminated"});
    // Work in progress on the main thread is abandoned without clean-up.
    _exit(1);
  }).detach();
}

}  // namespace lorix
