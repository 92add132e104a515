// The README search on the local disk, and the entry that falls back to downloading.
#include "cli/readme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/lookup.h"
#include "support/hostpath.h"
#include "text/caret.h"

namespace lorix {

using text::caret;

namespace {

// Wraps the strerror text for `err`, passed through caret, in an Error so it can sit as the cause
// under a context message.
Error systemError(int err) { return Error(caret(std::strerror(err))); }

// Closes the descriptor when the read is over, whichever way it ends.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is deleted so that only one object ever closes the descriptor.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  // A negative value is never closed by the destructor.
  int fd_;
};

// Sizes the buffer from fstat and reads until it is full, so a file that grows after fstat is read
// only up to its old size. A size of 0 gives an empty text without any read.
Result<std::string> readWhole(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("Cannot determine file stats", systemError(errno));
  std::string readError = "error reading from file " + caret(path);
  // A size of exactly maxReadmeFileSize is accepted. One byte more is refused before anything is
  // allocated.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxReadmeFileSize) {
    return fail(readError,
                Error("file is larger than " + std::to_string(maxReadmeFileSize >> 20) + " MiB"));
  }
  std::string buf(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < buf.size()) {
    ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
    // A read cut short by a signal is retried, not reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(readError, systemError(errno));
    // End of file before the buffer is full fails the whole read rather than returning partial
    // text.
    if (n == 0) return fail(readError, Error("unexpected end of file"));  // it shrank
    got += static_cast<std::size_t>(n);
  }
  return buf;
}

}  // namespace

std::string importPathTooLong(std::string_view src) {
  return "import path of " + std::to_string(src.size()) + " bytes is longer than " +
         std::to_string(maxImportPathLength);
}

// Example: "/a/b/c/" trims to "a/b/c", so ends is {1, 3, 5}, and walking it backwards gives
// "a/b/c", "a/b", "a".
std::vector<std::string> sources(std::string_view src) {
  while (!src.empty() && src.front() == '/') src.remove_prefix(1);
  while (!src.empty() && src.back() == '/') src.remove_suffix(1);
  std::vector<std::size_t> ends;  // where each prefix ends
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '/') ends.push_back(i);
  }
  ends.push_back(src.size());
  std::vector<std::string> out;
  out.reserve(ends.size());
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) out.emplace_back(src.substr(0, *it));
  return out;
}

Result<Readme> findLocalReadme(std::string_view src, std::vector<std::string>* tried) {
  // Checked before sources() runs, so an oversized path never builds its prefixes.
  if (src.size() > maxImportPathLength) return fail(importPathTooLong(src));
  const PathRules& rules = PathRules::host();
  // The second root is "pkg" and "mod" joined with the host's separator.
  const std::string roots[] = {"src", rules.join({"pkg", "mod"})};
  const std::vector<std::string> entries = gopath();
  const std::vector<std::string> prefixes = sources(src);
  std::optional<Error> last;
  for (const std::string& entry : entries) {
    for (std::string_view name : names) {
      for (const std::string& prefix : prefixes) {
        for (const std::string& root : roots) {
          std::string path = rules.join({entry, root, prefix, name});
          // A candidate is recorded even when the NUL check then rejects it.
          if (tried) tried->push_back(path);
          // A NUL byte would cut the path short and open some other file.
          if (path.find('\0') != std::string::npos) {
            last = Error("README not found at location " + caret(path),
                         Error("path contains a NUL byte"));
            continue;
          }
          // Non-blocking, so that a FIFO planted under a README name cannot hang the run.
          int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
          if (fd < 0) {
            last = Error("README not found at location " + caret(path), systemError(errno));
            continue;
          }
          FileDescriptor file(fd);
          auto text = readWhole(file.get(), path);
          // A candidate that opens but cannot be read ends the whole search with its read error;
          // later candidates are not tried.
          if (!text) return std::unexpected(text.error());
          // The path that was opened becomes the README's source.
          return Readme{std::move(*text), std::move(path)};
        }
      }
    }
  }
  // For entries "/a" and "/b", list becomes "[" + caret("/a") + " " + caret("/b") + "]".
  std::string list = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) list += ' ';
    list += caret(entries[i]);
  }
  list += ']';
  std::string msg = "no README found for " + caret(src) + " in any of " + list + "\n";
  // `last` is always set here: there is at least one entry, one name, one prefix and root.
  if (!last) return fail(std::move(msg));
  // Only the most recent failure is kept as the cause.
  return fail(std::move(msg), std::move(*last));
}

// A local failure is dropped once the remote search is tried. The final error names only the
// remote cause.
Result<Readme> findReadme(std::string_view importPath, bool remoteOnly, HttpsClient& client) {
  if (!remoteOnly) {
    if (auto local = findLocalReadme(importPath)) return local;
  }
  auto remote = findRemoteReadme(importPath, client);
  if (!remote) {
    return fail("Did not find a readme locally nor in the remote repository", remote.error());
  }
  return remote;
}

}  // namespace lorix
