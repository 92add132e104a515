// Finding a project's README: in the GOPATH trees, in the module cache at the exact version
// of the main module, or on its code-hosting service.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "readme/https.h"
#include "support/error.h"
#include "support/hostpath.h"

namespace lorix {

struct Readme {
  std::string text;    // the README's bytes
  std::string source;  // the file's path, or the base URL it was downloaded from
};

/// The main module as the build-information record names it: its module path and version
/// ("(devel)" or empty for a build from a checkout).
struct MainModule {
  std::string path;
  std::string version;
};

/// The README file names tried, in order, on disk and on the code-hosting services.
inline constexpr std::array<std::string_view, 4> names = {"README.md", "README", "README.txt",
                                                          "README.markdown"};

/// The largest README file read from disk; a larger one is an error, not an allocation.
inline constexpr std::size_t maxReadmeFileSize = std::size_t{64} << 20;

/// The longest import path searched for. Every prefix of the path is tried, so the work and
/// memory of a search grow with the square of its length; real import paths are far shorter.
inline constexpr std::size_t maxImportPathLength = 4096;

/// The most elements an import path may have for the download search. Each element costs four
/// requests of up to ten seconds, and no real import path comes near this.
inline constexpr std::size_t maxRemoteElements = 16;

/// The error text for an import path over maxImportPathLength.
std::string importPathTooLong(std::string_view src);

/// A file opened by a ReadmeHost.
class ReadmeFile {
 public:
  enum class Kind { regular, directory, other };
  struct Stat {
    Kind kind = Kind::regular;
    std::uint64_t size = 0;
  };
  virtual ~ReadmeFile() = default;
  [[nodiscard]] virtual Result<Stat> stat() = 0;
  /// Reads up to buf.size() bytes; 0 at the end of the file.
  [[nodiscard]] virtual Result<std::size_t> read(std::span<char> buf) = 0;
};

/// The domains of the two code-hosting services and the raw-file host of the first.
struct RemoteHosts {
  std::string primaryHost;
  std::string primaryRawHost;
  std::string secondaryHost;
  /// The hosts lorix was built with.
  static const RemoteHosts& builtin();
};

/// What the README search needs of the system: environment, files, and the network.
struct ReadmeHost {
  const PathRules* rules = &PathRules::host();
  /// An environment variable; nullopt when unset.
  std::function<std::optional<std::string>(const std::string&)> env;
  /// Opens a file for reading without blocking (a FIFO must not hang the search); the error
  /// is the system's reason.
  std::function<Result<std::unique_ptr<ReadmeFile>>(const std::string&)> open;
  /// The Go installation root to compare the default GOPATH with when GOROOT is unset.
  std::string builtinGoroot;
  RemoteHosts hosts = RemoteHosts::builtin();
  /// The client for downloads; null means HttpsClient::shared().
  HttpsClient* client = nullptr;
  /// Told the URL of each download before it starts (e.g. to show what is being waited for).
  std::function<void(std::string_view url)> fetching;

  HttpsClient& httpsClient() const { return client ? *client : HttpsClient::shared(); }

  /// The process's own environment and file system, the built-in hosts, the shared client.
  static const ReadmeHost& system();
};

/// Opens `path` read-only and without blocking, through the system.
[[nodiscard]] Result<std::unique_ptr<ReadmeFile>> openSystemFile(const std::string& path);

/// The GOPATH entries that `host` sees, in order, at least one (empty entries kept).
std::vector<std::string> gopathEntries(const ReadmeHost& host);

struct ReadmeSearch {
  bool remoteOnly = false;                 // -r: skip the searches on disk
  std::optional<MainModule> mainModule{};  // from the build-information record, if any
};

/// The README for `importPath`: under the GOPATH roots, then in the module cache at the main
/// module's version (both unless `remoteOnly`), else downloaded.
[[nodiscard]] Result<Readme> findReadme(std::string_view importPath, const ReadmeSearch& search,
                                        const ReadmeHost& host = ReadmeHost::system());

/// The prefixes of `src`, longest first, after trimming its leading and trailing "/"; never
/// empty ("" gives one empty prefix).
std::vector<std::string> sources(std::string_view src);

/// Searches every GOPATH entry, README name, prefix of `src` and root (src, then pkg/mod), in
/// that nesting, and reads the first candidate that opens. Each candidate path is appended to
/// `tried`, when given, before it is opened.
[[nodiscard]] Result<Readme> findLocalReadme(std::string_view src,
                                             const ReadmeHost& host = ReadmeHost::system(),
                                             std::vector<std::string>* tried = nullptr);

/// `path` in the module cache's case encoding: each upper-case ASCII letter becomes "!" and
/// its lower-case letter. nullopt for a path the cache cannot hold: empty, "!", bytes other
/// than ASCII letters, digits and "-._~/", an empty element, or an element that starts or
/// ends with "." (so no "." or "..", and no leading or trailing "/").
std::optional<std::string> escapeModulePath(std::string_view path);

/// `version` in the module cache's case encoding; nullopt when it is empty, too long, or holds
/// anything but ASCII letters, digits and "-.+~" or starts with ".".
std::optional<std::string> escapeModuleVersion(std::string_view version);

/// Whether `version` is a pseudo-version: it ends (before any "+" suffix) in a 14-digit
/// timestamp and a 12-hex-digit commit prefix, as "vX.0.0-T-C", "vX.Y.Z-pre.0.T-C" or
/// "vX.Y.Z-0.T-C".
bool isPseudoVersion(std::string_view version);

/// Searches the module cache for the main module at its exact version: for each cache root
/// (GOMODCACHE, else each GOPATH entry's pkg/mod), each README name, and each directory from
/// the main package's up to the module root. Files that open but are not regular files are
/// passed over. Each candidate path is appended to `tried`, when given.
[[nodiscard]] Result<Readme> findModuleReadme(std::string_view src, const MainModule& module,
                                              const ReadmeHost& host = ReadmeHost::system(),
                                              std::vector<std::string>* tried = nullptr);

/// `path` without its module version: everything from the first "@" on, unless that "@" is
/// the first byte.
std::string stripModVersion(std::string_view path);

/// The base URL, ending in "/", under which a code-hosting service serves the raw README
/// files of the import-path prefix `src`.
std::string getReadmeURL(std::string_view src, const RemoteHosts& hosts = RemoteHosts::builtin());

/// Downloads the README: each prefix of `src` without its module version, longest first,
/// each README name in turn, one request after another until one succeeds. The source is
/// the base URL. When all fail and the path is on the primary host, the project's release
/// tag (from `module`) and then its default branch are tried; their failures are not
/// reported.
[[nodiscard]] Result<Readme> findRemoteReadme(std::string_view src,
                                              const std::optional<MainModule>& module = {},
                                              const ReadmeHost& host = ReadmeHost::system());

/// The body of `url` when the server answers 200, up to and including its first NUL byte.
[[nodiscard]] Result<std::string> httpGetReadme(std::string_view url,
                                                HttpsClient& client = HttpsClient::shared());

}  // namespace lorix
