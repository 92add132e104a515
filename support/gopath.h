// The GOPATH entries, shared by the executable lookup and the README search.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/hostpath.h"

namespace lorix {

/// Reads an environment variable; nullopt when it is unset.
using EnvReader = std::function<std::optional<std::string>(const std::string&)>;

/// The process's own environment.
std::optional<std::string> systemEnv(const std::string& name);

/// `list` split at every `sep`; empty pieces stay, and "" gives one empty piece.
std::vector<std::string> splitList(std::string_view list, char sep);

/// The GOPATH entries in order, at least one (empty entries kept): GOPATH split at the host's
/// list separator, else the home directory joined with "go", else "" (also when that default
/// is the Go installation root: GOROOT, or `builtinGoroot` when GOROOT is unset).
std::vector<std::string> gopathList(const EnvReader& env, const PathRules& rules,
                                    std::string_view builtinGoroot);

}  // namespace lorix
