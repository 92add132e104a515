/*
 * Parses a PE file's headers, COFF symbol and string tables and section table into views over the
 * caller's bytes, and answers Image's queries from them. parse checks each header range against
 * the file size before reading it, resolves long section names through the string table, and
 * records the image base that bytesAt and buildInfoArea add to relative addresses. symbol and data
 * decode lazily from the stored spans.
 */
#include "cli/dwarf/pe.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace lorix {
namespace {
constexpr auto LE = std::endian::little;
}  // namespace

Result<PeFile> PeFile::parse(Bytes file) {
  PeFile f;
  f.file_ = file;
  // At least 0x40 bytes are required so that the 4-byte header offset at 0x3c can be read
  // unchecked.
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return fail("no MZ header");
  std::uint64_t lfanew = *readAt<std::uint32_t>(file, 0x3c, LE);
  // These 24 bytes cover the 4-byte signature and the 20-byte COFF header read below.
  if (!inRange(lfanew, 24, file.size())) {
    return fail("PE header at " + hex(lfanew) + " runs past the end of the file");
  }
  if (file[lfanew] != 'P' || file[lfanew + 1] != 'E' || file[lfanew + 2] != 0 ||
      file[lfanew + 3] != 0) {
    return fail("invalid PE signature at " + hex(lfanew));
  }
  ByteReader h(file, LE, lfanew + 4);
  h.skip(2);  // Machine
  std::uint64_t nsects = h.read<std::uint16_t>();
  h.skip(4);  // TimeDateStamp
  std::uint64_t symoff = h.read<std::uint32_t>();
  std::uint64_t nsyms = h.read<std::uint32_t>();
  std::uint64_t optsize = h.read<std::uint16_t>();
  const std::uint64_t optoff = lfanew + 24;
  if (!inRange(optoff, optsize, file.size())) {
    return fail("optional header of size " + hex(optsize) + " runs past the end of the file");
  }
  // A shorter optional header leaves the header kind and image base at their defaults; an unknown
  // magic still parses, as Other.
  if (optsize >= 2) {
    std::uint16_t magic = *readAt<std::uint16_t>(file, optoff, LE);
    if (magic == 0x10b || magic == 0x20b) {
      // Both kinds need 32 bytes, though PE32+ reads an 8-byte base at offset 24 and PE32 a 4-byte
      // base at 28.
      if (optsize < 32) return fail("optional header too short for ImageBase");
      if (magic == 0x10b) {
        f.opt_ = OptionalHeader::Pe32;
        f.imageBase_ = *readAt<std::uint32_t>(file, optoff + 28, LE);
      } else {
        f.opt_ = OptionalHeader::Pe32Plus;
        f.imageBase_ = *readAt<std::uint64_t>(file, optoff + 24, LE);
      }
    } else {
      f.opt_ = OptionalHeader::Other;
    }
  }

  // The COFF symbol table and the string table right after it.
  if (symoff != 0) {
    // Records are 18 bytes each, so 10 symbols at 0x1000 end at 0x10b4, where the string table's
    // 4-byte size field begins.
    if (!inRange(symoff, nsyms * 18, file.size())) {
      return fail("symbol table at " + hex(symoff) + " with " + std::to_string(nsyms) +
                  " symbols runs past the end of the file");
    }
    std::uint64_t stroff = symoff + nsyms * 18;
    auto strsize = readAt<std::uint32_t>(file, stroff, LE);
    bool strOk = strsize && *strsize >= 4 && inRange(stroff, *strsize, file.size());
    // With no symbols, a missing or bad string table is tolerated and both tables stay empty.
    if (!strOk && nsyms > 0) return fail("string table at " + hex(stroff) + " is malformed");
    if (strOk) {
      f.strtab_ = file.subspan(static_cast<std::size_t>(stroff), *strsize);
      f.symtab_ =
          file.subspan(static_cast<std::size_t>(symoff), static_cast<std::size_t>(nsyms * 18));
      f.nsyms_ = static_cast<std::uint32_t>(nsyms);
    }
  }

  const std::uint64_t secoff = optoff + optsize;
  // Section headers are 40 bytes each and start right after the optional header, whatever its
  // kind.
  if (!inRange(secoff, nsects * 40, file.size())) {
    return fail("section table of " + std::to_string(nsects) +
                " sections runs past the end of the file");
  }
  f.sections_.reserve(static_cast<std::size_t>(nsects));
  for (std::uint64_t i = 0; i < nsects; ++i) {
    ByteReader r(file, LE, secoff + i * 40);
    PeSection s;
    s.name = fixedName(r.bytes(8));
    s.virtualSize = r.read<std::uint32_t>();
    s.virtualAddress = r.read<std::uint32_t>();
    s.sizeOfRawData = r.read<std::uint32_t>();
    s.pointerToRawData = r.read<std::uint32_t>();
    r.skip(4 + 4 + 2 + 2);
    s.characteristics = r.read<std::uint32_t>();
    if (s.name.size() > 1 && s.name[0] == '/') {
      // "/123": the name is at that offset of the string table.
      std::uint32_t off = 0;
      auto digits = s.name.substr(1);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), off);
      std::optional<std::string_view> longName;
      // All of the rest must be decimal, and offsets below 4 would fall in the table's size field;
      // "/4" names the first string.
      if (ec == std::errc() && end == digits.data() + digits.size() && off >= 4) {
        longName = cString(f.strtab_, off);
      }
      if (!longName) {
        return fail("section " + std::to_string(i + 1) + " has a bad long name " +
                    std::string(s.name));
      }
      s.name = *longName;
    }
    f.sections_.push_back(s);
  }
  return f;
}

Result<PeSymbol> PeFile::symbol(std::uint32_t index) const {
  Bytes rec = symtab_.subspan(static_cast<std::size_t>(index) * 18, 18);
  PeSymbol s;
  // index must be below the symbol count. Four leading zero bytes mean the name is a string-table
  // offset held in bytes 4 to 7.
  if (rec[0] == 0 && rec[1] == 0 && rec[2] == 0 && rec[3] == 0) {
    std::uint32_t off = decode<std::uint32_t>(rec.data() + 4, LE);
    auto name = off >= 4 ? cString(strtab_, off) : std::nullopt;
    if (!name) {
      return fail("symbol " + std::to_string(index) + " has a bad name offset " + hex(off));
    }
    s.name = *name;
  } else {
    s.name = fixedName(rec.first(8));
  }
  s.value = decode<std::uint32_t>(rec.data() + 8, LE);
  s.sectionNumber = static_cast<std::int16_t>(decode<std::uint16_t>(rec.data() + 12, LE));
  return s;
}

const PeSection* PeFile::section(std::string_view name) const {
  for (const auto& s : sections_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

Result<Bytes> PeFile::data(const PeSection& s) const {
  auto b = slice(file_, s.pointerToRawData, s.sizeOfRawData);
  if (!b) {
    return fail("section " + std::string(s.name) + " at " + hex(s.pointerToRawData) + " of size " +
                hex(s.sizeOfRawData) + " runs past the end of the file (" + hex(file_.size()) +
                ")");
  }
  return *b;
}

std::optional<DataArea> PeFile::buildInfoArea() const {
  // Initialised, readable, writable data: what Go's linker makes of .data.
  for (const auto& s : sections_) {
    // Bits 0x00600000 are ignored in the comparison, and the first matching section wins.
    if (s.virtualAddress != 0 && s.sizeOfRawData != 0 &&
        (s.characteristics & ~0x00600000u) == 0xc0000040u) {
      Bytes b = tail(file_, s.pointerToRawData);
      // The smallest of the three: 0x100 bytes for virtual size 0x100 and raw size 0x200.
      std::uint64_t n = std::min<std::uint64_t>({s.virtualSize, s.sizeOfRawData, b.size()});
      return DataArea{imageBase_ + s.virtualAddress, b.first(static_cast<std::size_t>(n))};
    }
  }
  return std::nullopt;
}

Bytes PeFile::bytesAt(std::uint64_t addr) const {
  if (addr < imageBase_) return {};
  std::uint64_t rva = addr - imageBase_;
  for (const auto& s : sections_) {
    // Only raw data counts: with base 0x400000, a section at 0x1000 with 0x200 raw bytes at file
    // offset 0x600 maps 0x401010 to offset 0x610, running to 0x800.
    if (rva >= s.virtualAddress && rva - s.virtualAddress < s.sizeOfRawData) {
      Bytes b = tail(file_, s.pointerToRawData);
      b = b.first(static_cast<std::size_t>(std::min<std::uint64_t>(s.sizeOfRawData, b.size())));
      return tail(b, rva - s.virtualAddress);
    }
  }
  return {};
}

}  // namespace lorix
