#include "cli/status.h"

#include <unistd.h>

#include "support/log.h"
#include "text/caret.h"
#include "text/terminal.h"

namespace lorix {

using text::caret;
namespace {

// `text` cut to at most `columns` characters, at a character boundary, so that the line never
// wraps (a wrapped line could not be erased in place).
std::string fitRow(std::string text) {
  std::size_t columns = text::terminalWidth(STDERR_FILENO, 80);
  columns = columns > 1 ? columns - 1 : 1;  // the cursor's own cell stays free
  std::size_t i = 0, count = 0;
  for (; i < text.size(); ++i) {
    bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;  // not a continuation
    if (starts && count++ == columns) break;
  }
  text.resize(i);
  return text;
}

}  // namespace

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

DownloadStatus::DownloadStatus(bool enabled, std::chrono::milliseconds delay)
    : enabled_(enabled), delay_(delay) {}

DownloadStatus::~DownloadStatus() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  done();
}

void DownloadStatus::fetching(std::string_view url) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  url_ = url.empty() ? std::string(" ") : std::string(url);
  started_ = std::chrono::steady_clock::now();
  if (shown_) {
    show();
  } else if (!thread_.joinable()) {
    thread_ = std::thread([this] { watch(); });
  }
  wake_.notify_all();
}

void DownloadStatus::done() {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  url_.clear();
  if (shown_) clearStatus();
  shown_ = false;
}

void DownloadStatus::show() {
  logStatus(fitRow("Downloading " + caret(url_)));
  shown_ = true;
}

void DownloadStatus::watch() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (url_.empty() || shown_) {
      wake_.wait(lock);
      continue;
    }
    auto due = started_ + delay_;
    if (std::chrono::steady_clock::now() >= due) {
      show();
      continue;
    }
    wake_.wait_until(lock, due);
  }
}

}  // namespace lorix
