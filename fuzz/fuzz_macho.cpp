// Fuzzes the Mach-O reader and the Mach-O table extractor.
#include <cstddef>
#include <cstdint>

#include "go_tables.h"
#include "macho_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lorix::Bytes bytes(data, size);
  // Only a parse that succeeds is probed further: each section's data and the bytes at its
  // address, then the middle of each segment's file part.
  if (auto f = lorix::MachOFile::parse(bytes)) {
    for (const auto& s : f->sections()) {
      if (auto d = f->data(s)) (void)d->size();
      (void)f->bytesAt(s.addr);
    }
    for (const auto& seg : f->segments()) (void)f->bytesAt(seg.vmaddr + seg.filesize / 2);
    (void)f->buildInfoArea();
  }
  (void)lorix::getTableMachO(bytes);
  // The table extractor runs on the raw bytes whether or not the parse succeeded.
  return 0;
}
