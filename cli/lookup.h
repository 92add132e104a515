// Finding the named executable and the GOPATH entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace lorix {

/// The GOPATH entries in order, at least one (empty entries kept).
std::vector<std::string> gopath();

/// The path of the executable `name` (a bare name or a path): the command search path, then
/// each GOPATH entry, then the working directory.
[[nodiscard]] Result<std::string> getExecPath(std::string_view name);

}  // namespace lorix
