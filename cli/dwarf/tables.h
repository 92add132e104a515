// Cutting the Go tables out of an executable: the text start, the legacy symbol table and the
// pclntab, from ELF, Mach-O and PE files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/dwarf/bytes.h"
#include "cli/dwarf/pe.h"
#include "support/error.h"

namespace lorix {

/// What the symbol-table route needs from an executable. The bytes are copies, so they stay
/// valid after the file is closed.
struct GoTables {
  std::uint64_t textStart = 0;       // an address, not a file offset
  std::vector<std::uint8_t> symtab;  // legacy symbol table; empty in current toolchains
  std::vector<std::uint8_t> pclntab;
};

[[nodiscard]] Result<GoTables> getTableElf(Bytes file);
[[nodiscard]] Result<GoTables> getTableMachO(Bytes file);
[[nodiscard]] Result<GoTables> getTablePe(Bytes file);

/// The first COFF symbol named exactly `name`, if its section number names a section.
[[nodiscard]] Result<PeSymbol> findPESymbol(const PeFile& f, std::string_view name);

/// The bytes of one section between the symbols `sname` (included) and `ename` (excluded).
[[nodiscard]] Result<std::vector<std::uint8_t>> loadPETable(const PeFile& f, std::string_view sname,
                                                            std::string_view ename);

}  // namespace lorix
