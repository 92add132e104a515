// What lorix needs of the operating system: standard streams and the console, arguments,
// environment, working directory, file kinds and reading files. One implementation for
// POSIX systems (platform_posix.cpp) and one for Windows (platform_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace lorix::platform {

/// Call first thing in main. On Windows: standard input, output and error in binary mode (a
/// line end stays LF), the console's output code page UTF-8, and its virtual-terminal
/// processing switched on, so style sequences work; when that cannot be done, writeStdout
/// drops the style sequences. Nothing to do on POSIX.
void setUpStandardStreams();

/// Writes all of `s` to standard output (or error) and flushes it.
void writeStdout(std::string_view s);
void writeStderr(std::string_view s);

/// The command-line arguments as UTF-8, the program name first. On Windows they are read
/// from the UTF-16 command line, and one that is not valid UTF-16 is an error naming it.
[[nodiscard]] Result<std::vector<std::string>> arguments(int argc, char** argv);

/// An environment variable as UTF-8; nullopt when unset. On Windows a value that is not valid
/// UTF-16 reads as unset; checkEnvironment reports it.
std::optional<std::string> getEnv(const std::string& name);

/// An error for the first of `names` whose value cannot be read as text (Windows: not valid
/// UTF-16); none on POSIX, where values are bytes.
std::optional<Error> checkEnvironment(std::initializer_list<const char*> names);

/// The working directory, as UTF-8 on Windows.
[[nodiscard]] Result<std::string> workingDirectory();

enum class FileKind { missing, directory, file, executable };

/// What is at `path`, following links. On Windows every file that is no directory counts as
/// executable: whether it runs is decided by its extension, not by permission bits.
FileKind fileKind(const std::string& path);

/// A file opened for reading. Never blocks on opening a FIFO or device.
class InputFile {
 public:
  /// Fails with the system's reason (on Windows also for a directory, which does not open).
  [[nodiscard]] static Result<InputFile> open(const std::string& path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  enum class Kind { regular, directory, other };
  struct Stat {
    Kind kind = Kind::regular;
    std::uint64_t size = 0;
  };
  /// What the open file is, and its size in bytes.
  [[nodiscard]] Result<Stat> stat() const;
  /// Reads up to `n` bytes into `buf`; 0 at the end of the file.
  [[nodiscard]] Result<std::size_t> read(char* buf, std::size_t n);

 private:
  explicit InputFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows; -1 when moved from
};

}  // namespace lorix::platform
