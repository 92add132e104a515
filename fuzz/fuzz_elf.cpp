// Fuzzes the ELF reader and the ELF table extractor.
#include <cstddef>
#include <cstdint>

#include "elf_file.h"
#include "go_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lorix::Bytes bytes(data, size);
  // Only a parse that succeeds is probed further: each section's data and the bytes at its
  // address, then the middle of each program's file part.
  if (auto f = lorix::ElfFile::parse(bytes)) {
    for (const auto& s : f->sections()) {
      if (auto d = f->data(s)) (void)d->size();
      (void)f->bytesAt(s.addr);
    }
    for (const auto& p : f->progs()) (void)f->bytesAt(p.vaddr + p.filesz / 2);
    (void)f->buildInfoArea();
  }
  (void)lorix::getTableElf(bytes);
  // The table extractor runs on the raw bytes whether or not the parse succeeded.
  return 0;
}
