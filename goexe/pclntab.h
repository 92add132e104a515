// The symbol-table route: a pclntab with the bytes it is read from, and the import path of the
// main package from its main.main.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "executable.h"
#include "goexe/main_package.h"
#include "line_table.h"
#include "support/error.h"
#include "support/hostpath.h"

namespace lorix {

/// A pclntab together with the bytes its line table views: an executable's mapping or a
/// buffer of its own.
class Pclntab {
 public:
  /// The table of an opened executable, read in place.
  [[nodiscard]] static Result<Pclntab> make(Executable exe);
  /// A table from bytes held in memory, with the address of the code section.
  [[nodiscard]] static Result<Pclntab> make(std::vector<std::uint8_t> pclntab,
                                            std::uint64_t textStart);

  // The bytes live behind a pointer, so a move hands them over without relocating what the
  // line table views.
  Pclntab(Pclntab&&) noexcept;
  Pclntab& operator=(Pclntab&&) noexcept;
  Pclntab(const Pclntab&) = delete;
  Pclntab& operator=(const Pclntab&) = delete;
  ~Pclntab();

  const LineTable& lines() const { return lines_; }

 private:
  struct Storage;
  Pclntab(std::unique_ptr<const Storage> storage, LineTable lines);
  std::unique_ptr<const Storage> storage_;
  LineTable lines_;
};

/// Opens `file` and builds its symbol table (the name under which lorix's design documents
/// this step).
[[nodiscard]] Result<Pclntab> getTable(const std::string& file);

/// The symbol-table route on a table already built.
[[nodiscard]] Result<std::string> mainPathFromTable(const LineTable& lines,
                                                    const PathRules& rules = PathRules::host());
[[nodiscard]] inline Result<std::string> mainPathFromTable(
    const Pclntab& table, const PathRules& rules = PathRules::host()) {
  return mainPathFromTable(table.lines(), rules);
}

/// getMainPath on an executable already open: what getMainPath does after mapping the file.
[[nodiscard]] Result<MainPackage> readMainPackage(const Executable& exe,
                                                  std::optional<Error>* buildInfoError = nullptr,
                                                  const PathRules& rules = PathRules::host());

}  // namespace lorix
