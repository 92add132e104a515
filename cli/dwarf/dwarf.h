// The import path of a Go executable's main package.
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"
#include "support/hostpath.h"

namespace lorix {

/// The main package's import path: from the build-information record when the executable has
/// one (the path is then logged), else from the Go symbol table.
[[nodiscard]] Result<std::string> getMainPath(const std::string& file);

/// The symbol-table route: the directory of main.main's source file as an import path.
[[nodiscard]] Result<std::string> getMainPathDwarf(const std::string& file);

/// Turns a source directory into an import path by cutting what precedes "/src/" or
/// "/pkg/mod/".
std::string stripPath(std::string_view path, const PathRules& rules = PathRules::host());

}  // namespace lorix
