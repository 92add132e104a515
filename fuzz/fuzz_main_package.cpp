// Fuzzes the whole import-path reader on one executable: the reader its magic number picks,
// the build-information search, the table extraction and the pclntab's main.main lookup, as
// getMainPath runs them on a mapped file. Run with inputs of several MB (scripts/fuzz.sh sets
// -max_len, -timeout and -rss_limit_mb), so that work or memory that grows faster than the
// input counts as a failure.
#include <cstddef>
#include <cstdint>

#include "executable.h"
#include "pclntab.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto exe = lorix::Executable::view(lorix::Bytes(data, size));
  std::optional<lorix::Error> buildInfoError;
  (void)lorix::readMainPackage(exe, &buildInfoError, lorix::PathRules::posix());
  // The symbol-table route even when the record answered.
  if (auto tables = exe.goTables()) {
    if (auto lines = lorix::LineTable::parse(tables->pclntab, tables->textStart)) {
      (void)lines->funcs();
      (void)lorix::mainPathFromTable(*lines, lorix::PathRules::windows());
    }
  }
  return 0;
}
