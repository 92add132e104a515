// The signal watcher: interrupt and terminate end the run with status 1.
#pragma once

#include <sys/types.h>

namespace lorix {

/// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread it starts later)
/// and starts a thread that waits for either, logs "received signal interrupt" or "received
/// signal terminated" and ends the process with status 1. Call it before starting any other
/// thread.
void startSignalWatcher();

/// Paging: from beginPaging to endPaging a pager owns the terminal. An interrupt is then the
/// pager's alone and lorix ignores it. A termination stops the pager (SIGTERM to the process
/// given to setPagerProcess) and is reported by endPaging, once the pager has ended, with
/// the message and status of any other termination.
void beginPaging();
void setPagerProcess(pid_t pid);
/// Ends paging; does not return when a termination arrived meanwhile.
void endPaging();

}  // namespace lorix
