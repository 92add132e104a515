// The status line that names the download being waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lorix {

/// Once a download has taken longer than `delay`, shows its URL as one status line on standard
/// error, and then each following URL at once, in place of the last. Does nothing unless
/// enabled (standard error is a terminal). The line is erased by done(), by the destructor, and
/// by the logger before it writes a diagnostic.
class DownloadStatus {
 public:
  explicit DownloadStatus(bool enabled,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(300));
  ~DownloadStatus();
  DownloadStatus(const DownloadStatus&) = delete;
  DownloadStatus& operator=(const DownloadStatus&) = delete;

  /// A download of `url` starts.
  void fetching(std::string_view url);
  /// The downloads are over: erases the line.
  void done();

 private:
  void watch();
  void show();  // requires mutex_ held

  bool enabled_;
  std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string url_;  // the download in progress; empty when none
  std::chrono::steady_clock::time_point started_;
  bool shown_ = false;  // a status line is on the terminal
  bool stop_ = false;
  std::thread thread_;  // started with the first download
};

/// Whether standard error is a terminal.
bool stderrIsTerminal();

}  // namespace lorix
