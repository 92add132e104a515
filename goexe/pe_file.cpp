/*
 * Parses a PE image in these steps: the MZ stub, the PE signature found through the offset at
 * 0x3c, the COFF header, the optional header for ImageBase, the COFF symbol and string tables, and
 * the section table. Section names of the form "/n" are resolved through the string table, and
 * section addresses are made absolute with ImageBase. findSymbol in the header walks symbol
 * records through symbol(). buildInfoArea and bytesAt search the parsed sections.
 */
#include "pe_file.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace lorix {
namespace {
constexpr auto LE = std::endian::little;
}  // namespace

Result<PeFile> PeFile::parse(Bytes file) {
  PeFile f(file);
  // Requiring 0x40 bytes makes the read of the 4-byte offset at 0x3c always succeed, so it is
  // dereferenced unchecked.
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return fail("no MZ header");
  std::uint64_t lfanew = *readAt<std::uint32_t>(file, 0x3c, LE);
  // The 24 bytes are the 4-byte signature plus the 20-byte COFF header; all reads through h stay
  // inside them.
  if (!inRange(lfanew, 24, file.size())) {
    return fail("PE header at " + hexNumber(lfanew) + " runs past the end of the file");
  }
  if (file[lfanew] != 'P' || file[lfanew + 1] != 'E' || file[lfanew + 2] != 0 ||
      file[lfanew + 3] != 0) {
    return fail("invalid PE signature at " + hexNumber(lfanew));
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
    return fail("optional header of size " + hexNumber(optsize) + " runs past the end of the file");
  }
  // With an optional header shorter than 2 bytes, opt_ stays None and imageBase_ stays 0.
  if (optsize >= 2) {
    std::uint16_t magic = *readAt<std::uint16_t>(file, optoff, LE);
    if (magic == 0x10b || magic == 0x20b) {
      // 32 bytes cover both ImageBase fields: 4 bytes at 28 for PE32 and 8 bytes at 24 for PE32+.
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
    // Each symbol record is 18 bytes. nsyms is at most 2^32 - 1, so the product cannot overflow 64
    // bits.
    if (!inRange(symoff, nsyms * 18, file.size())) {
      return fail("symbol table at " + hexNumber(symoff) + " with " + std::to_string(nsyms) +
                  " symbols runs past the end of the file");
    }
    std::uint64_t stroff = symoff + nsyms * 18;
    auto strsize = readAt<std::uint32_t>(file, stroff, LE);
    // The string table starts with a 4-byte size that counts itself, so a valid size is at least
    // 4.
    bool strOk = strsize && *strsize >= 4 && inRange(stroff, *strsize, file.size());
    // A bad string table is tolerated only when there are no symbols; symtab_ and strings_ then
    // stay empty.
    if (!strOk && nsyms > 0) return fail("string table at " + hexNumber(stroff) + " is malformed");
    if (strOk) {
      f.strings_ = StringTable(file.subspan(static_cast<std::size_t>(stroff), *strsize));
      f.symtab_ =
          file.subspan(static_cast<std::size_t>(symoff), static_cast<std::size_t>(nsyms * 18));
      f.nsyms_ = static_cast<std::uint32_t>(nsyms);
    }
  }

  // Section headers are 40 bytes each and follow the optional header directly.
  const std::uint64_t secoff = optoff + optsize;
  if (!inRange(secoff, nsects * 40, file.size())) {
    return fail("section table of " + std::to_string(nsects) +
                " sections runs past the end of the file");
  }
  f.sections_.reserve(static_cast<std::size_t>(nsects));
  for (std::uint64_t i = 0; i < nsects; ++i) {
    ByteReader r(file, LE, secoff + i * 40);
    Section s;
    s.name = fixedName(r.bytes(8));
    s.memSize = r.read<std::uint32_t>();              // VirtualSize
    s.addr = f.imageBase_ + r.read<std::uint32_t>();  // VirtualAddress
    s.size = r.read<std::uint32_t>();                 // SizeOfRawData
    s.offset = r.read<std::uint32_t>();               // PointerToRawData
    // Skips the relocation and line-number pointers and their counts.
    r.skip(4 + 4 + 2 + 2);
    s.flags = r.read<std::uint32_t>();  // Characteristics
    if (s.name.size() > 1 && s.name[0] == '/') {
      // "/123": the name is at that offset of the string table.
      std::uint32_t off = 0;
      auto digits = s.name.substr(1);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), off);
      std::optional<std::string_view> longName;
      // All the digits must be consumed. Offsets below 4 fall inside the size word, so "/4" is the
      // smallest valid name. A bare "/" is kept as a literal name.
      if (ec == std::errc() && end == digits.data() + digits.size() && off >= 4) {
        longName = f.strings_.at(off);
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
  // The caller keeps index below nsyms_, so the 18-byte record lies inside symtab_.
  Bytes rec = symtab_.subspan(static_cast<std::size_t>(index) * 18, 18);
  PeSymbol s;
  // Four zero bytes mean the name is not inline; bytes 4 to 8 give its offset in the string table.
  if (rec[0] == 0 && rec[1] == 0 && rec[2] == 0 && rec[3] == 0) {
    std::uint32_t off = decodeInt<std::uint32_t>(rec.data() + 4, LE);
    auto name = off >= 4 ? strings_.at(off) : std::nullopt;
    if (!name) {
      return fail("symbol " + std::to_string(index) + " has a bad name offset " + hexNumber(off));
    }
    s.name = *name;
  } else {
    s.name = fixedName(rec.first(8));
  }
  s.value = decodeInt<std::uint32_t>(rec.data() + 8, LE);
  s.sectionNumber = static_cast<std::int16_t>(decodeInt<std::uint16_t>(rec.data() + 12, LE));
  return s;
}

Result<std::optional<DataArea>> PeFile::buildInfoArea() const {
  // Initialised, readable, writable data: what Go's linker makes of .data.
  for (const auto& s : sections_) {
    // The section must have file data and a nonzero VirtualAddress. Its flags must equal
    // 0xc0000040 once the bits in 0x00600000 are ignored.
    if (s.addr != imageBase_ && s.size != 0 && (s.flags & ~0x00600000u) == 0xc0000040u) {
      // The area ends at the smaller of VirtualSize and SizeOfRawData: bytes past VirtualSize are
      // not part of the section in memory, and bytes past SizeOfRawData are not in the file.
      return DataArea{s.addr, clippedRange(file_, s.offset, std::min(s.memSize, s.size))};
    }
  }
  return std::nullopt;
}

Bytes PeFile::bytesAt(std::uint64_t addr) const {
  if (addr < imageBase_) return {};
  for (const auto& s : sections_) {
    // Addresses are matched against SizeOfRawData, so the part of a section beyond its file data
    // yields no bytes.
    if (addr >= s.addr && addr - s.addr < s.size) {
      return bytesInRange(addr, s.addr, s.offset, s.size);
    }
  }
  return {};
}

}  // namespace lorix
