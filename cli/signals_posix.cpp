#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "cli/signals.h"
#include "support/log.h"

namespace lorix {

namespace {

struct {
  std::mutex lock;
  bool blocked = false;   // SIGINT and SIGTERM are blocked, to be taken by the watcher
  bool watching = false;  // the watcher thread runs
  bool paging = false;
  pid_t pager = 0;
  bool terminated = false;          // SIGTERM arrived while paging
  struct sigaction interrupt = {};  // SIGINT's action before paging, without a watcher
} state;

// Ends the pager. The shell that runs the pager command may run the pager as a child of its
// own, so a signal to the shell alone could leave the pager on the terminal. When lorix leads
// its own process group, as a job of an interactive shell, the group holds lorix and every
// process of the pager, and the signal goes to the group (lorix's watcher takes its own copy
// and ignores it); otherwise to the pager's shell.
void stopPager(pid_t pid) {
  if (getpgrp() == getpid()) {
    kill(0, SIGTERM);
  } else {
    kill(pid, SIGTERM);
  }
}

// The signals that end a run: interrupt and terminate.
sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

[[noreturn]] void exitOn(int sig) {
  logLine({"received signal", sig == SIGINT ? "interrupt" : "terminated"});
  // Work in progress on the main thread is abandoned without clean-up.
  _exit(1);
}

}  // namespace

void beginPaging() {
  watchSignals();
  std::lock_guard guard(state.lock);
  state.paging = true;
  state.pager = 0;
  state.terminated = false;
  if (!state.watching) {
    // Without the watcher an interrupt would end lorix at once, under the pager's feet.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &state.interrupt);
  }
}

void setPagerProcess(pid_t pid) {
  std::lock_guard guard(state.lock);
  state.pager = pid;
  if (state.terminated) stopPager(pid);
}

void endPaging() {
  bool terminated = false;
  {
    std::lock_guard guard(state.lock);
    state.paging = false;
    state.pager = 0;
    terminated = state.terminated;
    if (!state.watching) sigaction(SIGINT, &state.interrupt, nullptr);
  }
  if (terminated) exitOn(SIGTERM);
}

void blockSignals() {
  const sigset_t set = endingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::lock_guard guard(state.lock);
  state.blocked = true;
}

void watchSignals() {
  {
    std::lock_guard guard(state.lock);
    if (!state.blocked || state.watching) return;
    state.watching = true;
  }
  // The thread takes a signal that arrived before it started as soon as it waits.
  std::thread([] {
    const sigset_t set = endingSignals();
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      std::unique_lock guard(state.lock);
      if (!state.paging) {
        guard.unlock();
        exitOn(sig);
      }
      // While paging, an interrupt is the pager's; a termination ends the pager first, and
      // the main thread reports it once the pager has ended.
      if (sig == SIGTERM && !state.terminated) {
        state.terminated = true;
        if (state.pager > 0) stopPager(state.pager);
      }
    }
  }).detach();
}

void exitOnPendingSignal() {
  {
    std::lock_guard guard(state.lock);
    if (!state.blocked || state.watching) return;
  }
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0) return;
  if (sigismember(&pending, SIGINT) == 1) exitOn(SIGINT);
  if (sigismember(&pending, SIGTERM) == 1) exitOn(SIGTERM);
}

}  // namespace lorix
