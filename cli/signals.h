// Signals: interrupt and terminate end the run with status 1 and a message.
#pragma once

#include <sys/types.h>

namespace lorix {

/// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread it starts later).
/// Call it first, before starting any other thread. A signal then waits until watchSignals or
/// exitOnPendingSignal takes it.
void blockSignals();

/// Starts, once, the thread that waits for either signal, logs "received signal interrupt" or
/// "received signal terminated" and ends the process with status 1. Called before lorix waits
/// on anything outside (a download, a pager); a run that never waits saves the thread.
void watchSignals();

/// Without the watcher: ends the process as the watcher would when a signal has arrived
/// meanwhile. Called between the steps of a run and before it ends, so that a signal during
/// the short work on local files is reported the same way, only at the next step.
void exitOnPendingSignal();

/// Paging: from beginPaging to endPaging a pager owns the terminal. An interrupt is then the
/// pager's alone and lorix ignores it. A termination stops the pager (SIGTERM to the process
/// given to setPagerProcess) and is reported by endPaging, once the pager has ended, with
/// the message and status of any other termination.
void beginPaging();
void setPagerProcess(pid_t pid);
/// Ends paging; does not return when a termination arrived meanwhile.
void endPaging();

}  // namespace lorix
