// Finding the Go tables in an executable: the text start, the legacy symbol table and the
// pclntab, cut out of ELF, Mach-O and PE files in place (views of the file's bytes).
//
// getTableElf, getTableMachO, getTablePe, findPESymbol and loadPETable keep the names under
// which lorix's design documents these steps.
#pragma once

#include <string_view>

#include "bytes.h"
#include "image.h"
#include "pe_file.h"
#include "support/error.h"

namespace lorix {

/// Parses `file` as the named format and finds its tables; a file of another format fails
/// with that format's "not a ... binary" message wrapping the reader's error.
[[nodiscard]] Result<GoTables> getTableElf(Bytes file);
[[nodiscard]] Result<GoTables> getTableMachO(Bytes file);
[[nodiscard]] Result<GoTables> getTablePe(Bytes file);

/// The first COFF symbol named exactly `name`, if its section number names a section.
[[nodiscard]] Result<PeSymbol> findPESymbol(const PeFile& f, std::string_view name);

/// The bytes of one section between the symbols `sname` (included) and `ename` (excluded).
[[nodiscard]] Result<Bytes> loadPETable(const PeFile& f, std::string_view sname,
                                        std::string_view ename);

}  // namespace lorix
