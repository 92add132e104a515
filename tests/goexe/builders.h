// Small writers of hand-made ELF, Mach-O and PE files and Go pclntabs, for the cases that real
// executables cannot show. Each builds a minimal well-formed file that a test then breaks.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lorix::test {

using ByteVec = std::vector<std::uint8_t>;

/// Appends integers in one byte order; patches earlier positions.
class Writer {
 public:
  // The byte order is fixed at construction and is used by every multi-byte append and by patch.
  explicit Writer(std::endian order = std::endian::little) : order_(order) {}
  // Keeps only the low byte of v.
  void u8(std::uint64_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint64_t v) { put(v, 2); }
  void u32(std::uint64_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
  // Writes v in w bytes, for fields whose width is the pointer size (4 or 8) chosen at run time.
  void word(std::uint64_t v, unsigned w) { put(v, w); }
  void bytes(const ByteVec& v) { b.insert(b.end(), v.begin(), v.end()); }
  void str(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  // Appends s and a terminating NUL, as string tables need.
  void cstr(const std::string& s) { str(s), u8(0); }
  // Writes exactly n bytes: s cut to n, or padded with zeros. A name of exactly n bytes gets no
  // NUL, which the 16-byte Mach-O name case relies on.
  void fixed(const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
  }
  // Pads to an absolute size, not by a count: after 16 bytes, pad(32) adds 16, and a target below
  // the current size adds nothing.
  void pad(std::size_t to) {
    while (b.size() < to) u8(0);
  }
  // Rounds the size up to a multiple of a, which must not be zero: at 13 bytes, align(16) pads to
  // 16; at 16 bytes it adds nothing.
  void align(std::size_t a) { pad((b.size() + a - 1) / a * a); }
  // Overwrites w bytes starting at `at`, in the writer's byte order, with no bounds check, so at +
  // w must not exceed size(). For 0x0102 with w 2, little-endian gives 02 01 and big-endian gives
  // 01 02; bits of v above 8*w are dropped.
  void patch(std::size_t at, std::uint64_t v, unsigned w) {
    for (unsigned i = 0; i < w; ++i) {
      unsigned shift = order_ == std::endian::little ? 8 * i : 8 * (w - 1 - i);
      b[at + i] = static_cast<std::uint8_t>(v >> shift);
    }
  }
  std::size_t size() const { return b.size(); }
  // Public, so builders and tests can copy, splice or trim the output directly.
  ByteVec b;

 private:
  // Appends by growing the buffer with zeros and patching them, so appends and later patches share
  // one byte-order rule.
  void put(std::uint64_t v, unsigned w) {
    std::size_t at = b.size();
    b.resize(at + w);
    patch(at, v, w);
  }
  std::endian order_;
};

// Copies the characters only, with no terminating NUL.
inline ByteVec bytesOf(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// ---- ELF ----------------------------------------------------------------------------------

struct ElfSec {
  // The defaults give a PROGBITS section with only the ALLOC flag; callers pass 6 for executable
  // code and 3 for writable data.
  ElfSec(std::string n, std::uint64_t a, ByteVec d, std::uint32_t t = 1, std::uint64_t f = 2)
      : name(std::move(n)), addr(a), data(std::move(d)), type(t), flags(f) {}
  std::string name;
  std::uint64_t addr = 0;
  ByteVec data;
  std::uint32_t type = 1;                     // PROGBITS
  std::uint64_t flags = 2;                    // ALLOC
  // These override only the section header fields; the data is still written at its usual place,
  // which lets tests point a header past the end of the file or give it a huge size.
  std::optional<std::uint64_t> offset, size;  // override what the header says
};

struct ElfLayout {
  bool is64 = true;
  bool big = false;
  std::vector<ElfSec> sections;
};

// Writes the ELF header, each section's data at a 16-byte-aligned offset, the .shstrtab names, and
// then, 8-byte aligned, the section header table: an all-zero entry 0, one entry per layout
// section, and .shstrtab last. So e_shnum is the section count plus 2 and e_shstrndx the count
// plus 1; there are no program headers.
inline ByteVec buildElf(const ElfLayout& layout) {
  Writer w(layout.big ? std::endian::big : std::endian::little);
  const unsigned ws = layout.is64 ? 8 : 4;
  const std::size_t ehsize = layout.is64 ? 64 : 52;
  const std::size_t shentsize = layout.is64 ? 64 : 40;
  // e_ident: the magic, class 2 for 64-bit or 1 for 32-bit, data encoding 2 for big-endian or 1
  // for little-endian, and version 1; the pad fills it to 16 bytes.
  w.u8(0x7f), w.str("ELF"), w.u8(layout.is64 ? 2 : 1), w.u8(layout.big ? 2 : 1), w.u8(1);
  w.pad(16);
  // e_type 2 (executable), e_machine 62 (x86-64) or 3 (i386), e_version 1.
  w.u16(2), w.u16(layout.is64 ? 62 : 3), w.u32(1);
  w.word(0, ws), w.word(0, ws);  // e_entry, e_phoff
  // e_shoff is unknown until the data is laid out, so its place (offset 40 in a 64-bit header) is
  // remembered and patched once the table's position is known.
  const std::size_t shoffAt = w.size();
  w.word(0, ws);
  // e_flags, e_ehsize, e_phentsize and e_phnum 0. In a 64-bit header the next three fields sit at
  // offsets 58, 60 and 62, which the malformed-header tests overwrite.
  w.u32(0), w.u16(ehsize), w.u16(layout.is64 ? 56 : 32), w.u16(0);
  w.u16(shentsize), w.u16(layout.sections.size() + 2), w.u16(layout.sections.size() + 1);
  std::vector<std::uint64_t> offs;
  for (const auto& s : layout.sections) {
    w.align(16);
    offs.push_back(w.size());
    w.bytes(s.data);
  }
  // The name table begins with a NUL, so offset 0 is the empty name used by entry 0.
  Writer names;
  names.u8(0);
  std::vector<std::uint64_t> nameOffs;
  for (const auto& s : layout.sections) {
    nameOffs.push_back(names.size());
    names.cstr(s.name);
  }
  const std::uint64_t shstrName = names.size();
  names.cstr(".shstrtab");
  const std::uint64_t namesOff = w.size();
  w.bytes(names.b);
  w.align(8);
  w.patch(shoffAt, w.size(), ws);
  // Writes one section header: name, type, flags, addr, offset, size, link 0, info 0, addralign 1,
  // entsize 0. That is 64 bytes in the 64-bit form and 40 in the 32-bit form, matching shentsize;
  // in the 64-bit form sh_size is at +32 and sh_link at +40.
  auto header = [&](std::uint64_t name, std::uint32_t type, std::uint64_t flags, std::uint64_t addr,
                    std::uint64_t off, std::uint64_t size) {
    w.u32(name), w.u32(type), w.word(flags, ws), w.word(addr, ws), w.word(off, ws);
    w.word(size, ws), w.u32(0), w.u32(0), w.word(1, ws), w.word(0, ws);
  };
  header(0, 0, 0, 0, 0, 0);
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    const auto& s = layout.sections[i];
    header(nameOffs[i], s.type, s.flags, s.addr, s.offset.value_or(offs[i]),
           s.size.value_or(s.data.size()));
  }
  // Type 3 is a string table.
  header(shstrName, 3, 0, 0, namesOff, names.size());
  return w.b;
}

// ---- Mach-O -------------------------------------------------------------------------------

struct MachOSec {
  MachOSec(std::string n, std::string seg, std::uint64_t a, ByteVec d)
      : name(std::move(n)), segname(std::move(seg)), addr(a), data(std::move(d)) {}
  std::string name;
  std::string segname = "__TEXT";
  std::uint64_t addr = 0;
  ByteVec data;
  // The section flags word; tests set 1 to make a section zero-fill.
  std::uint32_t flags = 0;
  // Overrides only the offset in the section record; the data stays where it was laid out.
  std::optional<std::uint32_t> offset;
};

struct MachOSeg {
  MachOSeg(std::string n, std::uint64_t a, std::uint32_t p, std::vector<MachOSec> s)
      : name(std::move(n)), vmaddr(a), prot(p), sections(std::move(s)) {}
  std::string name = "__TEXT";
  std::uint64_t vmaddr = 0x1000;
  // Written as both the maximum and the initial protection; 5 is read and execute, 3 is read and
  // write.
  std::uint32_t prot = 5;
  std::vector<MachOSec> sections;
};

struct MachOLayout {
  bool is64 = true;
  bool big = false;
  std::vector<MachOSeg> segments;
};

// Writes the Mach-O header, one segment command per segment with its section records, and then all
// section data back to back, in the same order and with no alignment. Each segment's file range is
// exactly its sections' bytes, and its vmsize equals that file size; a segment with no sections
// has size 0.
inline ByteVec buildMachO(const MachOLayout& layout) {
  Writer w(layout.big ? std::endian::big : std::endian::little);
  const unsigned ws = layout.is64 ? 8 : 4;
  // Segment command and section record sizes: 72 and 80 bytes in the 64-bit form, 56 and 68 in the
  // 32-bit form. The commands' total must be known first, because the data offsets start right
  // after them.
  const std::size_t fixed = layout.is64 ? 72 : 56, rec = layout.is64 ? 80 : 68;
  std::size_t cmdsTotal = 0;
  for (const auto& seg : layout.segments) cmdsTotal += fixed + rec * seg.sections.size();
  const std::size_t hdr = layout.is64 ? 32 : 28;
  // The magic in the chosen byte order, CPU type x86-64, subtype 3, and file type 2 (executable).
  w.u32(layout.is64 ? 0xfeedfacf : 0xfeedface), w.u32(0x01000007), w.u32(3), w.u32(2);
  // ncmds at offset 16 and sizeofcmds at 20, the fields the malformed-header tests overwrite; then
  // flags and, in 64-bit files, the reserved word.
  w.u32(layout.segments.size()), w.u32(cmdsTotal), w.u32(0);
  if (layout.is64) w.u32(0);
  // Section contents go after the load commands, in order.
  std::size_t dataAt = hdr + cmdsTotal;
  Writer data(layout.big ? std::endian::big : std::endian::little);
  for (const auto& seg : layout.segments) {
    // File offset where this segment's data begins; each offset is taken before the bytes are
    // appended, so it points at them.
    std::size_t segStart = dataAt + data.size();
    std::vector<std::size_t> offs;
    for (const auto& s : seg.sections) {
      offs.push_back(dataAt + data.size());
      data.bytes(s.data);
    }
    std::size_t segSize = dataAt + data.size() - segStart;
    // LC_SEGMENT_64 (0x19) or LC_SEGMENT (0x1), then a cmdsize covering the command and its
    // section records.
    w.u32(layout.is64 ? 0x19 : 0x1), w.u32(fixed + rec * seg.sections.size());
    w.fixed(seg.name, 16);
    // vmaddr, vmsize, fileoff and filesize.
    w.word(seg.vmaddr, ws), w.word(segSize, ws), w.word(segStart, ws), w.word(segSize, ws);
    // maxprot, initprot, nsects (at +64 in the 64-bit command) and flags.
    w.u32(seg.prot), w.u32(seg.prot), w.u32(seg.sections.size()), w.u32(0);
    for (std::size_t i = 0; i < seg.sections.size(); ++i) {
      const auto& s = seg.sections[i];
      w.fixed(s.name, 16), w.fixed(s.segname, 16);
      // addr and size, then offset, align, reloff, nreloc and flags, followed by the reserved
      // words.
      w.word(s.addr, ws), w.word(s.data.size(), ws);
      w.u32(s.offset.value_or(offs[i])), w.u32(0), w.u32(0), w.u32(0), w.u32(s.flags);
      w.u32(0), w.u32(0);
      if (layout.is64) w.u32(0);
    }
  }
  w.bytes(data.b);
  return w.b;
}

// ---- PE -----------------------------------------------------------------------------------

struct PeSec {
  // The default characteristics 0x60000020 mark readable, executable code.
  PeSec(std::string n, std::uint32_t v, ByteVec d, std::uint32_t c = 0x60000020)
      : name(std::move(n)), va(v), data(std::move(d)), characteristics(c) {}
  std::string name;  // longer than 8 bytes: stored in the string table
  std::uint32_t va = 0x1000;
  ByteVec data;
  std::uint32_t characteristics = 0x60000020;
  // When set, this is the section's VirtualSize; otherwise the raw data size is used.
  std::optional<std::uint32_t> virtualSize;
};

struct PeSym {
  PeSym(std::string n, std::uint32_t v, std::int16_t s, std::uint8_t na = 0, ByteVec a = {})
      : name(std::move(n)), value(v), section(s), naux(na), aux(std::move(a)) {}
  std::string name;
  std::uint32_t value = 0;
  // A signed 16-bit COFF section number counting from 1; tests use 0 and -1 to check how section
  // numbers are rejected.
  std::int16_t section = 1;
  // The number of 18-byte auxiliary records after this symbol; they count toward NumberOfSymbols.
  std::uint8_t naux = 0;
  ByteVec aux;  // 18 bytes per auxiliary record
};

struct PeLayout {
  bool plus = true;                    // PE32+
  std::optional<std::uint16_t> magic;  // override the optional header's magic
  // When false, SizeOfOptionalHeader is 0 and no optional header is written.
  bool optionalHeader = true;
  std::uint64_t imageBase = 0x400000;
  std::vector<PeSec> sections;
  std::vector<PeSym> symbols;
  // When false, the symbol-table pointer and count stay 0 and neither symbols nor a string table
  // are written.
  bool symbolTable = true;
};

// Layout: a DOS header with e_lfanew 0x40, the "PE\0\0" signature at 0x40, the COFF header at
// 0x44, the optional header, the section table, each section's raw data at a 0x200-aligned offset,
// then the symbol table and the string table. Apart from the magic and the image base, the
// optional header is all zeros.
inline ByteVec buildPe(const PeLayout& layout) {
  Writer w;
  // "MZ", zeros up to 0x3c, then e_lfanew 0x40, which ends at 0x40, so the final pad adds nothing.
  w.str("MZ"), w.pad(0x3c), w.u32(0x40), w.pad(0x40);
  w.str("PE"), w.u16(0);
  const std::uint16_t optSize = !layout.optionalHeader ? 0 : layout.plus ? 240 : 224;
  // Machine 0x8664 or 0x14c, NumberOfSections (at 0x46), and TimeDateStamp.
  w.u16(layout.plus ? 0x8664 : 0x14c), w.u16(layout.sections.size()), w.u32(0);
  // PointerToSymbolTable (COFF header +8) is patched once the sections are written;
  // NumberOfSymbols follows at +12.
  const std::size_t symPtrAt = w.size();
  w.u32(0);
  std::size_t nsyms = 0;
  // Each symbol takes one record plus its auxiliary records.
  for (const auto& s : layout.symbols) nsyms += 1 + s.naux;
  w.u32(layout.symbolTable ? nsyms : 0), w.u16(optSize), w.u16(0x22);
  if (layout.optionalHeader) {
    std::size_t start = w.size();
    w.u16(layout.magic.value_or(layout.plus ? 0x20b : 0x10b));
    // ImageBase sits at offset 24 of the optional header in PE32+; in PE32 the 4-byte BaseOfData
    // comes first and ImageBase follows at 28.
    w.pad(start + 24);
    if (layout.plus) {
      w.u64(layout.imageBase);
    } else {
      w.u32(0), w.u32(layout.imageBase);
    }
    w.pad(start + optSize);
  }
  // The string table starts with its 4-byte size, patched at the end, so the first name lands at
  // offset 4.
  Writer strings;
  strings.u32(0);
  // Appends a name and returns its offset, which counts the 4-byte size field.
  auto longName = [&](const std::string& n) {
    std::size_t off = strings.size();
    strings.cstr(n);
    return off;
  };
  const std::size_t secTableAt = w.size();
  // Reserves 40 bytes per section header; each header is filled in once its raw data offset is
  // known.
  w.pad(secTableAt + 40 * layout.sections.size());
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    const auto& s = layout.sections[i];
    w.align(0x200);
    std::size_t raw = w.size();
    w.bytes(s.data);
    Writer h;
    // A name longer than 8 bytes is stored in the string table and referenced as "/" followed by
    // its decimal offset.
    if (s.name.size() > 8) {
      std::string ref(1, '/');
      ref += std::to_string(longName(s.name));
      h.fixed(ref, 8);
    } else {
      h.fixed(s.name, 8);
    }
    // VirtualSize, VirtualAddress, SizeOfRawData and PointerToRawData.
    h.u32(s.virtualSize.value_or(s.data.size())), h.u32(s.va), h.u32(s.data.size()), h.u32(raw);
    // Relocation and line-number pointers and counts stay 0, then the characteristics complete the
    // 40 bytes.
    h.u32(0), h.u32(0), h.u16(0), h.u16(0), h.u32(s.characteristics);
    std::copy(h.b.begin(), h.b.end(), w.b.begin() + static_cast<long>(secTableAt + 40 * i));
  }
  if (layout.symbolTable) {
    w.patch(symPtrAt, w.size(), 4);
    for (const auto& s : layout.symbols) {
      if (s.name.size() > 8) {
        // A long symbol name is written as 4 zero bytes followed by its string-table offset.
        w.u32(0), w.u32(longName(s.name));
      } else {
        w.fixed(s.name, 8);
      }
      // Value, section number (a negative number is stored in 16-bit two's complement, so -1
      // becomes 0xffff), type 0, and storage class 2.
      w.u32(s.value), w.u16(static_cast<std::uint16_t>(s.section)), w.u16(0), w.u8(2);
      w.u8(s.naux);
      ByteVec aux = s.aux;
      // The auxiliary bytes are cut or zero-padded to 18 per record, so each symbol takes
      // 18*(1+naux) bytes.
      aux.resize(18 * s.naux);
      w.bytes(aux);
    }
    // The size field counts itself: a table holding nothing else reads 4.
    strings.patch(0, strings.size(), 4);
    w.bytes(strings.b);
  }
  return w.b;
}

// ---- pclntab ------------------------------------------------------------------------------

struct PcFunc {
  std::string name;
  std::uint64_t offset;  // entry, from the text start
  std::uint64_t size;
  std::string file;
  std::uint32_t line;
};

// Each value selects a magic and a table layout in buildPclntab.
enum class PcVersion { V12, V116, V118, V120 };

// Writes v as an unsigned varint: seven bits per byte, low bits first, with the high bit set on
// every byte but the last. 300 gives 0xac 0x02, and 0 gives a single zero byte because the loop
// body runs once.
inline void uvarint(Writer& w, std::uint64_t v) {
  do {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    w.u8(v != 0 ? b | 0x80 : b);
  } while (v != 0);
}

/// A pclntab of the given layout. Each function has its own file and one line for all of its
/// code.
inline ByteVec buildPclntab(PcVersion v, std::endian order, unsigned ptrsize, unsigned quantum,
                            std::uint64_t textStart, const std::vector<PcFunc>& funcs) {
  const std::uint32_t magic = v == PcVersion::V12    ? 0xfffffffb
                              : v == PcVersion::V116 ? 0xfffffffa
                              : v == PcVersion::V118 ? 0xfffffff0
                                                     : 0xfffffff1;
  // The two newer layouts store function entries as 32-bit offsets from a text start kept in the
  // header.
  const bool offsets = v == PcVersion::V118 || v == PcVersion::V120;
  const std::uint64_t n = funcs.size();
  Writer w(order);
  // The 8-byte header: magic, two zero bytes, the pc quantum and the pointer size.
  w.u32(magic), w.u8(0), w.u8(0), w.u8(quantum), w.u8(ptrsize);
  // pc-value tables: a file number, then a line, over the whole function.
  auto pcvalue = [&](Writer& t, std::int64_t value, std::uint64_t size) {
    std::int64_t d = value + 1;
    uvarint(t, d < 0 ? (static_cast<std::uint64_t>(-d - 1) << 1) | 1
                     : static_cast<std::uint64_t>(d) << 1);
    // Integer division: a size not divisible by quantum loses its remainder.
    uvarint(t, size / quantum);
    t.u8(0);
  };
  // The last entry of funcs supplies the table's end pc; with no functions the end is 0.
  const std::uint64_t end = funcs.empty() ? 0 : funcs.back().offset + funcs.back().size;
  // In the oldest layout, every offset (function records, names, pc tables, file table) counts
  // from the start of the table.
  if (v == PcVersion::V12) {
    // Everything is addressed from the table's start.
    w.word(n, ptrsize);
    const std::size_t functab = w.size();
    // Reserves the function table: an (entry, record offset) pair per function, the end pc, and a
    // 4-byte file-table offset.
    w.pad(functab + (2 * n + 1) * ptrsize + 4);
    std::vector<std::size_t> recs;
    for (std::size_t i = 0; i < n; ++i) {
      w.align(ptrsize);
      recs.push_back(w.size());
      // Each record is the entry pc in ptrsize bytes followed by 32 bytes; the name, pcfile and
      // pcln offsets are patched in below.
      w.pad(w.size() + ptrsize + 32);
    }
    std::vector<std::size_t> fileOffs;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& f = funcs[i];
      std::size_t nameOff = w.size();
      w.cstr(f.name);
      std::size_t pcfile = w.size();
      // File number i+1: entry 0 of the file table holds its count n+1, so function i's file is
      // entry i+1.
      pcvalue(w, static_cast<std::int64_t>(i + 1), f.size);
      std::size_t pcln = w.size();
      pcvalue(w, f.line, f.size);
      fileOffs.push_back(w.size());
      w.cstr(f.file);
      w.patch(functab + 2 * i * ptrsize, textStart + f.offset, ptrsize);
      w.patch(functab + (2 * i + 1) * ptrsize, recs[i], ptrsize);
      w.patch(recs[i], textStart + f.offset, ptrsize);
      // The name offset comes right after the entry word; pcfile is at +16 and pcln at +20 from
      // that point.
      w.patch(recs[i] + ptrsize, nameOff, 4);
      w.patch(recs[i] + ptrsize + 16, pcfile, 4);
      w.patch(recs[i] + ptrsize + 20, pcln, 4);
    }
    // The sentinel after the last pair holds the end pc.
    w.patch(functab + 2 * n * ptrsize, textStart + end, ptrsize);
    w.align(4);
    // The file-table offset follows the sentinel; the file table itself starts 4-aligned, with its
    // count first.
    w.patch(functab + (2 * n + 1) * ptrsize, w.size(), 4);
    w.u32(n + 1);
    for (std::size_t off : fileOffs) w.u32(off);
    return w.b;
  }
  // Header words after the 8-byte prefix: nfunc, nfiles, textStart (offset layouts only), then the
  // five table offsets, each ptrsize bytes wide.
  const std::size_t words = offsets ? 8 : 7;
  const std::size_t hdr = w.size();
  w.pad(hdr + words * ptrsize);
  auto setWord = [&](std::size_t k, std::uint64_t val) {
    w.patch(hdr + k * ptrsize, val, ptrsize);
  };
  setWord(0, n);
  // nfiles equals n because each function has its own file.
  setWord(1, n);
  if (offsets) setWord(2, textStart);
  const std::size_t base = offsets ? 3 : 2;  // funcname, cu, filetab, pctab, pcln
  std::vector<std::size_t> nameOffs, fileOffs, pcfiles, pclns;
  setWord(base, w.size());
  const std::size_t funcnametab = w.size();
  for (const auto& f : funcs) {
    nameOffs.push_back(w.size() - funcnametab);
    w.cstr(f.name);
  }
  w.align(4);
  setWord(base + 1, w.size());
  const std::size_t cutab = w.size();
  // One 4-byte entry per function, giving its file's offset in the file table; since function i
  // has cuOffset i, its file index 0 resolves to its own file.
  w.pad(cutab + 4 * n);
  setWord(base + 2, w.size());
  const std::size_t filetab = w.size();
  for (std::size_t i = 0; i < n; ++i) {
    w.patch(cutab + 4 * i, w.size() - filetab, 4);
    w.cstr(funcs[i].file);
  }
  setWord(base + 3, w.size());
  const std::size_t pctab = w.size();
  w.u8(0);  // offset 0 means "no table"
  for (const auto& f : funcs) {
    pcfiles.push_back(w.size() - pctab);
    // File index 0 within the function's compilation unit.
    pcvalue(w, 0, f.size);
    pclns.push_back(w.size() - pctab);
    pcvalue(w, f.line, f.size);
  }
  w.align(8);
  setWord(base + 4, w.size());
  const std::size_t functab = w.size();
  // Function-table entries are 4 bytes in the offset layouts and ptrsize otherwise; the record's
  // entry field uses the same width.
  const unsigned fw = offsets ? 4 : ptrsize;
  w.pad(functab + (2 * n + 1) * fw);
  const unsigned ew = fw;
  for (std::size_t i = 0; i < n; ++i) {
    w.align(4);
    const std::size_t rec = w.size();
    const std::uint64_t entry = offsets ? funcs[i].offset : textStart + funcs[i].offset;
    w.patch(functab + 2 * i * fw, entry, fw);
    // Record offsets count from the start of the function table.
    w.patch(functab + (2 * i + 1) * fw, rec - functab, fw);
    w.word(entry, ew);
    // The name offset, three zero fields, then the pcfile and pcln offsets.
    w.u32(nameOffs[i]), w.u32(0), w.u32(0), w.u32(0), w.u32(pcfiles[i]), w.u32(pclns[i]);
    w.u32(0), w.u32(i);  // npcdata, cuOffset
    // Only the newest layout stores a start line in the record.
    if (v == PcVersion::V120) w.u32(funcs[i].line);
    w.u32(0);  // funcID, flag, pad, nfuncdata
  }
  // The sentinel end pc, written as an offset or an address in the same way as the entries.
  w.patch(functab + 2 * n * fw, offsets ? end : textStart + end, fw);
  return w.b;
}

}  // namespace lorix::test
