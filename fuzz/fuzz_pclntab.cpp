// Fuzzes the pclntab reader: the function list, name search and address lookups.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "line_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t text = 0x401000;
  auto t = lorix::LineTable::parse(lorix::Bytes(data, size), text);
  if (!t) return 0;
  (void)t->funcs();
  (void)t->findFunc("main.main");
  // A bounded number of lookups: at, inside and past a few functions.
  for (std::size_t i = 0; i < std::min<std::size_t>(t->size(), 64); ++i) {
    std::uint64_t e = t->entry(i);
    (void)t->pcToLine(e);
    (void)t->pcToLine(e + 7);
  }
  if (t->size() > 0) (void)t->pcToLine(t->end());
  return 0;
}
