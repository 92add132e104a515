/*
 * Checks the ELF identification bytes, then reads the header, the program headers and the section
 * headers into 64-bit form, resolving section names through the section name table. A broken
 * program header, section header or section name fails the whole parse. The other methods then map
 * virtual addresses to file bytes through the loadable segments, with allocated sections as the
 * fallback. The build-information area comes from a ".go.buildinfo" section when one exists,
 * otherwise from the first writable, non-executable loadable segment.
 */
#include "elf_file.h"

#include <algorithm>
#include <string>

namespace lorix {
namespace {

constexpr std::uint32_t SHF_ALLOC = 0x2;
constexpr std::uint32_t PF_X = 0x1;
constexpr std::uint32_t PF_W = 0x2;

// Errors raised here carry only a message, with no underlying cause.
std::unexpected<Error> bad(std::string what) { return fail(std::move(what)); }

}  // namespace

Result<ElfFile> ElfFile::parse(Bytes file) {
  ElfFile f(file);
  if (file.size() < 16) return bad("file too short for an ELF header");
  if (file[0] != 0x7f || file[1] != 'E' || file[2] != 'L' || file[3] != 'F') {
    return bad("bad magic number");
  }
  // Class 1 is the 32-bit layout and 2 the 64-bit one; data encoding 1 is little-endian and 2
  // big-endian.
  if (file[4] != 1 && file[4] != 2) return bad("unknown ELF class " + std::to_string(file[4]));
  if (file[5] != 1 && file[5] != 2) {
    return bad("unknown ELF data encoding " + std::to_string(file[5]));
  }
  if (file[6] != 1) return bad("unknown ELF version " + std::to_string(file[6]));
  f.is64_ = file[4] == 2;
  f.order_ = file[5] == 1 ? std::endian::little : std::endian::big;
  const unsigned w = f.is64_ ? 8 : 4;

  // The reader fails at the first read past the end and stays failed, so the single ok() check
  // below covers every field. With w = 8, phoff is read at 32 and shoff at 40; with w = 4 they are
  // read at 28 and 32.
  ByteReader h(file, f.order_, 16);
  h.skip(2 + 2 + 4);  // e_type, e_machine, e_version
  h.word(w);          // e_entry
  std::uint64_t phoff = h.word(w);
  std::uint64_t shoff = h.word(w);
  h.skip(4 + 2);  // e_flags, e_ehsize
  std::uint64_t phentsize = h.read<std::uint16_t>();
  std::uint64_t phnum = h.read<std::uint16_t>();
  std::uint64_t shentsize = h.read<std::uint16_t>();
  std::uint64_t shnum = h.read<std::uint16_t>();
  std::uint64_t shstrndx = h.read<std::uint16_t>();
  if (!h.ok()) return bad("file too short for an ELF header");

  // Entry sizes are fixed for each class, so any other size is rejected instead of being used as a
  // stride.
  const std::uint64_t wantSh = f.is64_ ? 64 : 40;
  const std::uint64_t wantPh = f.is64_ ? 56 : 32;

  // Program headers.
  if (phnum > 0) {
    if (phentsize != wantPh)
      return bad("bad program header entry size " + std::to_string(phentsize));
    // phnum and phentsize are both 16-bit values, so their product cannot overflow. An offset of 0
    // would point the table at the ELF header.
    if (phoff == 0 || !inRange(phoff, phnum * phentsize, file.size())) {
      return bad("program header table at " + hexNumber(phoff) + " runs past the end of the file");
    }
    f.progs_.reserve(static_cast<std::size_t>(phnum));
    for (std::uint64_t i = 0; i < phnum; ++i) {
      ByteReader r(file, f.order_, phoff + i * phentsize);
      ElfProg p;
      p.type = r.read<std::uint32_t>();
      // The 64-bit layout puts p_flags second, while the 32-bit layout puts it last.
      if (f.is64_) {
        p.flags = r.read<std::uint32_t>();
        p.offset = r.read<std::uint64_t>();
        p.vaddr = r.read<std::uint64_t>();
        r.skip(8);  // p_paddr
        p.filesz = r.read<std::uint64_t>();
        p.memsz = r.read<std::uint64_t>();
      } else {
        p.offset = r.read<std::uint32_t>();
        p.vaddr = r.read<std::uint32_t>();
        r.skip(4);  // p_paddr
        p.filesz = r.read<std::uint32_t>();
        p.memsz = r.read<std::uint32_t>();
        p.flags = r.read<std::uint32_t>();
      }
      if (!r.ok()) return bad("program header " + std::to_string(i) + " is truncated");
      f.progs_.push_back(p);
    }
  }

  // Section headers, with the extended numbering of files with very many sections.
  if (shoff == 0) {
    if (shnum != 0)
      return bad("section header table offset is 0 with " + std::to_string(shnum) + " sections");
    return f;
  }
  if (shentsize != wantSh) return bad("bad section header entry size " + std::to_string(shentsize));
  // Only entry 0 is checked at this point, because it may hold the real entry count.
  if (!inRange(shoff, wantSh, file.size())) {
    return bad("section header table at " + hexNumber(shoff) + " runs past the end of the file");
  }
  auto field = [&](std::uint64_t hdr, std::uint64_t off32, std::uint64_t off64,
                   bool wide) -> std::uint64_t {
    ByteReader r(file, f.order_, hdr + (f.is64_ ? off64 : off32));
    return wide ? r.word(w) : r.read<std::uint32_t>();
  };
  // Extended numbering: when e_shnum is 0 the count is in sh_size of entry 0, and an e_shstrndx of
  // 0xffff means the index is in sh_link of entry 0.
  if (shnum == 0) shnum = field(shoff, 20, 32, true);              // sh_size of entry 0
  if (shstrndx == 0xffff) shstrndx = field(shoff, 24, 40, false);  // sh_link of entry 0
  if (shnum == 0) return f;
  // shnum can now be any 64-bit value, so the division test comes first to keep shnum * wantSh
  // from overflowing. For example, a 1000-byte 64-bit file allows at most 15 entries.
  if (shnum > file.size() / wantSh || !inRange(shoff, shnum * wantSh, file.size())) {
    return bad("section header table at " + hexNumber(shoff) + " with " + std::to_string(shnum) +
               " entries runs past the end of the file");
  }
  if (shstrndx >= shnum) {
    return bad("section name table index " + std::to_string(shstrndx) + " is out of range");
  }

  struct Raw {
    std::uint32_t name;
    Section s;
  };
  std::vector<Raw> raw;
  raw.reserve(static_cast<std::size_t>(shnum));
  for (std::uint64_t i = 0; i < shnum; ++i) {
    ByteReader r(file, f.order_, shoff + i * wantSh);
    Raw e{};
    e.name = r.read<std::uint32_t>();
    e.s.type = r.read<std::uint32_t>();
    e.s.flags = r.word(w);
    e.s.addr = r.word(w);
    e.s.offset = r.word(w);
    e.s.size = r.word(w);
    e.s.memSize = e.s.size;
    e.s.fileBacked = e.s.type != SHT_NOBITS;
    raw.push_back(e);
  }
  const Section& strtab = raw[static_cast<std::size_t>(shstrndx)].s;
  auto nameBytes = byteRange(file, strtab.offset, strtab.size);
  if (!strtab.fileBacked || !nameBytes) {
    return bad("section name table at " + hexNumber(strtab.offset) + " of size " +
               hexNumber(strtab.size) + " runs past the end of the file");
  }
  // One table serves every name lookup, so a long run without a NUL is searched only once.
  const StringTable names(*nameBytes);
  f.sections_.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    auto name = names.at(raw[i].name);
    if (!name) {
      return bad("section " + std::to_string(i) + " has a bad name offset " +
                 hexNumber(raw[i].name));
    }
    raw[i].s.name = *name;
    f.sections_.push_back(raw[i].s);
  }
  return f;
}

Result<std::optional<DataArea>> ElfFile::buildInfoArea() const {
  if (const Section* s = section(".go.buildinfo")) return areaOf(*s);
  for (const auto& p : progs_) {
    // This is the first writable, non-executable loadable segment. Only min(filesz, memsz) bytes
    // are taken, further cut at the end of the file: filesz 0x2000 at offset 0x1000 in a
    // 0x2800-byte file gives 0x1800 bytes.
    if (p.type == PT_LOAD && (p.flags & PF_W) != 0 && (p.flags & PF_X) == 0) {
      // Only the file-backed part, and only what the file really holds.
      return DataArea{p.vaddr, clippedRange(file_, p.offset, std::min(p.filesz, p.memsz))};
    }
  }
  return std::nullopt;
}

Bytes ElfFile::bytesAt(std::uint64_t addr) const {
  for (const auto& p : progs_) {
    // The test is written as addr - vaddr to avoid overflow. Addresses in a segment's zero-filled
    // tail beyond filesz match no segment here.
    if (p.type == PT_LOAD && addr >= p.vaddr && addr - p.vaddr < p.filesz) {
      return bytesInRange(addr, p.vaddr, p.offset, p.filesz);
    }
  }
  // Files without program headers (relocatable objects, hand-made files): allocated sections.
  for (const auto& s : sections_) {
    if ((s.flags & SHF_ALLOC) != 0 && s.fileBacked && addr >= s.addr && addr - s.addr < s.size) {
      return bytesInRange(addr, s.addr, s.offset, s.size);
    }
  }
  // An empty result means no file-backed bytes lie at that address.
  return {};
}

}  // namespace lorix
