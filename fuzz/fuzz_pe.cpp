// Fuzzes the PE reader, its COFF symbol walk and the PE table extractor.
#include <cstddef>
#include <cstdint>

#include "go_tables.h"
#include "pe_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lorix::Bytes bytes(data, size);
  if (auto f = lorix::PeFile::parse(bytes)) {
    for (const auto& s : f->sections()) {
      if (auto d = f->data(s)) (void)d->size();
      (void)f->bytesAt(s.addr);
    }
    (void)f->buildInfoArea();
    (void)lorix::findPESymbol(*f, "runtime.text");
    (void)lorix::loadPETable(*f, "symtab", "esymtab");
  }
  (void)lorix::getTablePe(bytes);
  return 0;
}
