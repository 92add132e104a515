// The import path of a Go executable's main package, and its main module, read from the
// executable itself: from the Go build-information record when it has one, else from the Go
// symbol table (pclntab). ELF, Mach-O and PE files are read whatever the host system.
//
// getMainPath, getMainPathDwarf and stripPath keep the names under which lorix's design
// documents them (the "Dwarf" route reads no debugging information).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"
#include "support/hostpath.h"

namespace lorix {

/// A module and its version as the build-information record names them.
struct ModuleVersion {
  std::string path;     // e.g. "github.com/owner/project"; raw bytes from the executable
  std::string version;  // e.g. "v1.4.2"; "(devel)" or "" for a build from a checkout

  /// Whether the executable was built from a checkout rather than from a released version.
  bool builtFromCheckout() const { return version.empty() || version == "(devel)"; }
};

/// Which record named the main package.
enum class MainPathRoute {
  BuildInformation,  // the build-information record
  SymbolTable,       // the directory of main.main's source file in the pclntab
};

struct MainPackage {
  /// The main package's import path. From the symbol table it may carry "@version" (a build
  /// in the module cache); from a record without module information it is "".
  std::string importPath;
  /// The main module: the record's "mod" line. None for a record without one (a build
  /// outside module mode) and for the symbol-table route.
  std::optional<ModuleVersion> module;
  MainPathRoute route = MainPathRoute::SymbolTable;
};

/// Reads the main package of the executable at `file`: from its build-information record,
/// or, when that cannot be read for any reason, from its symbol table. Maps the file once.
/// The error is that of the symbol-table route; the record's own error, which selected that
/// route, is stored in `*buildInfoError` when asked for (the front end reports only the
/// former).
[[nodiscard]] Result<MainPackage> getMainPath(const std::string& file,
                                              std::optional<Error>* buildInfoError = nullptr);

/// The symbol-table route alone: the directory of main.main's source file as an import
/// path, by the path rules of `rules` (the host's unless a test asks for others).
[[nodiscard]] Result<std::string> getMainPathDwarf(const std::string& file,
                                                   const PathRules& rules = PathRules::host());

/// Turns a source directory into an import path by cutting what precedes "/src/" or
/// "/pkg/mod/".
std::string stripPath(std::string_view path, const PathRules& rules = PathRules::host());

}  // namespace lorix
