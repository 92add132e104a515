// The README searches on the local disk (GOPATH trees, module cache), and the entry that
// falls back to downloading.
#include "readme/readme.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "readme/files.h"
#include "support/gopath.h"
#include "support/hostpath.h"
#include "support/platform.h"
#include "text/caret.h"

namespace lorix {

using text::caret;
namespace {

// Finds a project's README on the local disk, or else downloads it. findReadme tries
// findLocalReadme over the GOPATH trees, then findModuleReadme in the module cache when a main
// module is known, then findRemoteReadme; remoteOnly skips the first two. Every file is opened
// through ReadmeHost::open, so the environment and file system can be replaced, and SystemFile
// adapts platform::InputFile to ReadmeFile for the real system. readWhole checks the stat result
// before allocating anything.
Error systemError(int err) { return Error(caret(std::strerror(err))); }

// A file of the system's, closed when the read is over, whichever way it ends.
class SystemFile final : public ReadmeFile {
 public:
  explicit SystemFile(platform::InputFile file) : file_(std::move(file)) {}

  Result<Stat> stat() override {
    auto st = file_.stat();
    if (!st) return std::unexpected(st.error());
    using K = platform::InputFile::Kind;
    Stat out;
    out.kind = st->kind == K::regular     ? Kind::regular
               : st->kind == K::directory ? Kind::directory
                                          : Kind::other;
    out.size = st->size;
    return out;
  }

  Result<std::size_t> read(std::span<char> buf) override {
    return file_.read(buf.data(), buf.size());
  }

 private:
  platform::InputFile file_;
};

}  // namespace

// Refuses directories, non-regular files and sizes over maxReadmeFileSize, then allocates exactly
// the stated size and loops because one read may return fewer bytes. A file that shrinks after
// stat hits end of file early and fails; a file that grows is cut at the stated size.
Result<std::string> readWhole(ReadmeFile& file, const std::string& path) {
  auto st = file.stat();
  if (!st) return fail("Cannot determine file stats", st.error());
  std::string readError = "error reading from file " + caret(path);
  if (st->kind == ReadmeFile::Kind::directory) return fail(readError, systemError(EISDIR));
  if (st->kind != ReadmeFile::Kind::regular) return fail(readError, Error("not a regular file"));
  if (st->size > maxReadmeFileSize) {
    return fail(readError,
                Error("file is larger than " + std::to_string(maxReadmeFileSize >> 20) + " MiB"));
  }
  std::string buf(static_cast<std::size_t>(st->size), '\0');
  std::size_t got = 0;
  while (got < buf.size()) {
    auto n = file.read(std::span(buf).subspan(got));
    if (!n) return fail(readError, n.error());
    if (*n == 0) return fail(readError, Error("unexpected end of file"));  // it shrank
    got += *n;
  }
  return buf;
}

Result<std::unique_ptr<ReadmeFile>> openCandidate(const ReadmeHost& host, const std::string& path) {
  // The check sits here so that each host's open, the system's or a replacement, only ever sees
  // paths without a NUL byte.
  if (path.find('\0') != std::string::npos) return fail("path contains a NUL byte");
  return host.open(path);
}

std::string importPathTooLong(std::string_view src) {
  return "import path of " + std::to_string(src.size()) + " bytes is longer than " +
         std::to_string(maxImportPathLength);
}

// Example: "/a/b/c/" is trimmed to "a/b/c", whose prefixes end at offsets 1, 3 and 5, giving
// "a/b/c", "a/b" and "a". For "" the only end is 0, so the result is one empty prefix.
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

Result<std::unique_ptr<ReadmeFile>> openSystemFile(const std::string& path) {
  // Never blocks on opening, so that a FIFO planted under a README name cannot hang the run.
  auto file = platform::InputFile::open(path);
  if (!file) return std::unexpected(file.error());
  return std::make_unique<SystemFile>(std::move(*file));
}

const ReadmeHost& ReadmeHost::system() {
  // Built once on first use. An empty builtinGoroot and an empty fetching callback are passed on
  // unchanged, and the null client makes httpsClient() fall back to HttpsClient::shared().
  static const ReadmeHost host{
      .rules = &PathRules::host(),
      .env = systemEnv,
      .open = openSystemFile,
      .builtinGoroot = "",
      .hosts = RemoteHosts::builtin(),
      .client = nullptr,
      .fetching = {},
  };
  return host;
}

std::vector<std::string> gopathEntries(const ReadmeHost& host) {
  return gopathList(host.env, *host.rules, host.builtinGoroot);
}

Result<Readme> findLocalReadme(std::string_view src, const ReadmeHost& host,
                               std::vector<std::string>* tried) {
  if (src.size() > maxImportPathLength) return fail(importPathTooLong(src));
  const PathRules& rules = *host.rules;
  // Each GOPATH entry is searched under entry/src and then under entry/pkg/mod.
  const std::string roots[] = {"src", rules.join({"pkg", "mod"})};
  const std::vector<std::string> entries = gopathEntries(host);
  const std::vector<std::string> prefixes = sources(src);
  std::optional<Error> last;
  // The nesting decides precedence: README.md at any prefix of any root beats README at the
  // longest prefix. A candidate that opens but cannot be read, such as a directory, ends the whole
  // search with readWhole's error instead of moving on to the next candidate.
  for (const std::string& entry : entries) {
    for (std::string_view name : names) {
      for (const std::string& prefix : prefixes) {
        for (const std::string& root : roots) {
          std::string path = rules.join({entry, root, prefix, name});
          if (tried) tried->push_back(path);
          auto file = openCandidate(host, path);
          if (!file) {
            last = Error("README not found at location " + caret(path), file.error());
            continue;
          }
          auto text = readWhole(**file, path);
          if (!text) return std::unexpected(text.error());
          return Readme{std::move(*text), std::move(path)};
        }
      }
    }
  }
  // Lists the searched GOPATH entries in brackets, separated by spaces, so the message names every
  // tree that was searched.
  std::string list = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) list += ' ';
    list += caret(entries[i]);
  }
  list += ']';
  std::string msg = "no README found for " + caret(src) + " in any of " + list + "\n";
  // `last` is always set here: there is at least one entry, one name, one prefix and root.
  if (!last) return fail(std::move(msg));
  return fail(std::move(msg), std::move(*last));
}

Result<Readme> findReadme(std::string_view importPath, const ReadmeSearch& search,
                          const ReadmeHost& host) {
  if (!search.remoteOnly) {
    // Errors from the local and module-cache searches are dropped, so only the download's error is
    // reported.
    if (auto local = findLocalReadme(importPath, host)) return local;
    if (search.mainModule) {
      if (auto cached = findModuleReadme(importPath, *search.mainModule, host)) return cached;
    }
  }
  // The main module is passed on so the download can fall back to its release tag.
  auto remote = findRemoteReadme(importPath, search.mainModule, host);
  if (!remote) {
    return fail("Did not find a readme locally nor in the remote repository", remote.error());
  }
  return remote;
}

}  // namespace lorix
