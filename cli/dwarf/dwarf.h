// The import path of a Go executable's main package.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/dwarf/pclntab.h"
#include "support/error.h"
#include "support/hostpath.h"

namespace lorix {

/// The Go symbol table of an executable: the function list and address-to-source lookup of
/// its pclntab, over bytes it owns.
class SymTable {
 public:
  /// Builds the table from the legacy symbol table (whose content the pclntab repeats, so it
  /// is not read), the pclntab and the text start address.
  [[nodiscard]] static Result<SymTable> make(std::vector<std::uint8_t> symtab,
                                             std::vector<std::uint8_t> pclntab,
                                             std::uint64_t textStart);
  const LineTable& lines() const { return lines_; }

 private:
  SymTable(std::vector<std::uint8_t> pclntab, LineTable lines)
      : pclntab_(std::move(pclntab)), lines_(lines) {}
  std::vector<std::uint8_t> pclntab_;  // moving a vector keeps its buffer, so lines_ stays valid
  LineTable lines_;
};

/// The main package's import path: from the build-information record when the executable has
/// one (the path is then logged), else from the Go symbol table.
[[nodiscard]] Result<std::string> getMainPath(const std::string& file);

/// The symbol-table route: the directory of main.main's source file as an import path, by
/// the path rules of `rules` (the host's unless a test asks for others).
[[nodiscard]] Result<std::string> getMainPathDwarf(const std::string& file,
                                                   const PathRules& rules = PathRules::host());

/// The same from a table already built.
[[nodiscard]] Result<std::string> mainPathFromTable(const SymTable& table,
                                                    const PathRules& rules = PathRules::host());

/// Opens `file` and builds its symbol table from the first of ELF, Mach-O and PE that yields
/// the tables.
[[nodiscard]] Result<SymTable> getTable(const std::string& file);

/// Turns a source directory into an import path by cutting what precedes "/src/" or
/// "/pkg/mod/".
std::string stripPath(std::string_view path, const PathRules& rules = PathRules::host());

}  // namespace lorix
