/*
 * Implements the platform interface on POSIX, where arguments, environment values and paths are
 * plain bytes and need no conversion. System failures become Error values whose text is the
 * system's strerror message shown in caret notation. InputFile owns one descriptor and closes it
 * in its destructor; moving out of an instance leaves -1 behind so that only one owner ever closes
 * it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "support/platform.h"
#include "text/caret.h"

namespace lorix::platform {
namespace {

// The message passes through caret notation so that a localized message cannot carry control bytes
// into the output.
Error systemError(int err) { return Error(text::caret(std::strerror(err))); }

void writeAll(std::FILE* f, std::string_view s) {
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}

}  // namespace

void setUpStandardStreams() {}

void writeStdout(std::string_view s) { writeAll(stdout, s); }
void writeStderr(std::string_view s) { writeAll(stderr, s); }

Result<std::vector<std::string>> arguments(int argc, char** argv) {
  // The bytes are kept as the system passed them, with no check that they are UTF-8.
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> getEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<Error> checkEnvironment(std::initializer_list<const char*>) { return std::nullopt; }

Result<std::string> workingDirectory() {
  std::string buf(256, '\0');
  // The buffer doubles from 256 bytes and gives up once it is past 1 MiB, so at most 13 calls are
  // made.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return fail(std::strerror(errno));
    buf.resize(buf.size() * 2);
  }
  // getcwd leaves the rest of the buffer as NUL bytes, so the string is cut at the first one.
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

FileKind fileKind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileKind::missing;
  if (S_ISDIR(st.st_mode)) return FileKind::directory;
  // Any one of the owner, group or other execute bits is enough for the file to count as
  // executable.
  return (st.st_mode & 0111) != 0 ? FileKind::executable : FileKind::file;
}

Result<InputFile> InputFile::open(const std::string& path) {
  // Non-blocking, so that a FIFO planted under the name cannot hang the run.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::unexpected(systemError(errno));
  // The descriptor stays in non-blocking mode for later reads as well.
  return InputFile(fd);
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<InputFile::Stat> InputFile::stat() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return std::unexpected(systemError(errno));
  Stat out;
  out.kind = S_ISREG(st.st_mode)   ? Kind::regular
             : S_ISDIR(st.st_mode) ? Kind::directory
                                   : Kind::other;
  // A negative st_size is reported as 0.
  out.size = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  return out;
}

Result<std::size_t> InputFile::read(char* buf, std::size_t n) {
  while (true) {
    ssize_t got = ::read(static_cast<int>(handle_), buf, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    // Only an interrupted read is retried; a read with no data yet on a non-blocking descriptor
    // reports an error.
    if (errno != EINTR) return std::unexpected(systemError(errno));
  }
}

}  // namespace lorix::platform
