// Finding a project's README on disk or on its code-hosting service.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/https.h"
#include "support/error.h"

namespace lorix {

struct Readme {
  std::string text;    // the README's bytes
  std::string source;  // the file's path, or the base URL it was downloaded from
};

/// The README file names tried, in order, on disk and on the code-hosting services.
inline constexpr std::array<std::string_view, 4> names = {"README.md", "README", "README.txt",
                                                          "README.markdown"};

/// The largest README file read from disk; a larger one is an error, not an allocation.
inline constexpr std::size_t maxReadmeFileSize = std::size_t{64} << 20;

/// The longest import path searched for. Every prefix of the path is tried, so the work and
/// memory of a search grow with the square of its length; real import paths are far shorter.
inline constexpr std::size_t maxImportPathLength = 4096;

/// The error text for an import path over maxImportPathLength.
std::string importPathTooLong(std::string_view src);

/// The README for `importPath`: under the GOPATH roots unless `remoteOnly`, else downloaded.
[[nodiscard]] Result<Readme> findReadme(std::string_view importPath, bool remoteOnly,
                                        HttpsClient& client = HttpsClient::shared());

/// The prefixes of `src`, longest first, after trimming its leading and trailing "/"; never
/// empty ("" gives one empty prefix).
std::vector<std::string> sources(std::string_view src);

/// Searches every GOPATH entry, README name, prefix of `src` and root (src, then pkg/mod), in
/// that nesting, and reads the first candidate that opens. Each candidate path is appended to
/// `tried`, when given, before it is opened.
[[nodiscard]] Result<Readme> findLocalReadme(std::string_view src,
                                             std::vector<std::string>* tried = nullptr);

/// `path` without its module version: everything from the first "@" on, unless that "@" is
/// the first byte.
std::string stripModVersion(std::string_view path);

/// The base URL, ending in "/", under which a code-hosting service serves the raw README
/// files of the import-path prefix `src`.
std::string getReadmeURL(std::string_view src);

/// Downloads the README: each prefix of `src` without its module version, longest first,
/// each README name in turn, one request after another until one succeeds. The source is
/// the base URL.
[[nodiscard]] Result<Readme> findRemoteReadme(std::string_view src,
                                              HttpsClient& client = HttpsClient::shared());

/// The body of `url` when the server answers 200, up to and including its first NUL byte.
[[nodiscard]] Result<std::string> httpGetReadme(std::string_view url,
                                                HttpsClient& client = HttpsClient::shared());

}  // namespace lorix
