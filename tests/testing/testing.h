// Helpers shared by the tests of every folder: files, temporary directories, and control
// bytes made readable in failure messages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lorix::testing {

/// The whole file at `path`; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Writes `bytes` to `path`, replacing what was there.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

/// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  /// `prefix` starts the directory's name.
  explicit TempDir(std::string_view prefix = "lorix-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  /// Writes `content` to the relative path `rel`, creating its directories.
  std::filesystem::path write(const std::filesystem::path& rel, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

/// `s` with ESC written as "\e" and other bytes below 0x20 (except LF) and DEL as "\xNN", so
/// that a failing comparison of terminal output reads as a line diff.
std::string visible(std::string_view s);

}  // namespace lorix::testing
