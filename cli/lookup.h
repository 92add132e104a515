// Finding the named executable and the GOPATH entries.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"
#include "support/hostpath.h"
#include "support/platform.h"

namespace lorix {

/// What the lookup needs of the system, so the Windows rules run as unit tests on Linux.
struct LookupHost {
  using FileKind = platform::FileKind;

  const PathRules* rules = &PathRules::host();
  /// An environment variable; nullopt when unset.
  std::function<std::optional<std::string>(const std::string&)> env;
  std::function<Result<std::string>()> workingDirectory;
  std::function<FileKind(const std::string&)> stat;
  /// The Go installation root to compare the default GOPATH with when GOROOT is unset.
  std::string builtinGoroot;

  /// The process's own environment, working directory and file system.
  static const LookupHost& system();
};

/// The GOPATH entries in order, at least one (empty entries kept).
std::vector<std::string> gopath(const LookupHost& host = LookupHost::system());

/// The path of the executable `name` (a bare name or a path): the command search path, then
/// each GOPATH entry, then the working directory.
[[nodiscard]] Result<std::string> getExecPath(std::string_view name,
                                              const LookupHost& host = LookupHost::system());

}  // namespace lorix
