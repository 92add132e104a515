// The signal watcher: interrupt and terminate end the run with status 1.
#pragma once

namespace lorix {

/// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread it starts later)
/// and starts a thread that waits for either, logs "received signal interrupt" or "received
/// signal terminated" and ends the process with status 1. Call it before starting any other
/// thread.
void startSignalWatcher();

}  // namespace lorix
