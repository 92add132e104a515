/*
 * Parses a single-architecture Mach-O file into segments and sections, then answers the queries
 * for Go's build-information area and for the bytes behind an address. parse picks the byte order
 * and word width from the magic number and checks the header's load-command area. It then walks
 * the load commands by their sizes, reading only segment commands and the section records inside
 * them. The segments_ and sections_ it fills are what buildInfoArea and bytesAt search.
 */
#include "macho_file.h"

#include <algorithm>
#include <string>

namespace lorix {
namespace {

constexpr std::uint32_t LC_SEGMENT = 0x1;
constexpr std::uint32_t LC_SEGMENT_64 = 0x19;

bool isZeroFill(std::uint32_t flags) {
  std::uint32_t type = flags & 0xff;
  return type == 0x1 || type == 0xc || type == 0x12;
}

}  // namespace

Result<MachOFile> MachOFile::parse(Bytes file) {
  MachOFile f(file);
  // The magic is read big-endian, so a little-endian file's magic shows up byte-swapped. For
  // example, 0xfeedface stored little-endian reads as 0xcefaedfe.
  auto be = readAt<std::uint32_t>(file, 0, std::endian::big);
  if (!be) return fail("file too short for a Mach-O header");
  switch (*be) {
    case 0xcefaedfe:
      f.order_ = std::endian::little;
      f.is64_ = false;
      break;
    case 0xcffaedfe:
      f.order_ = std::endian::little;
      f.is64_ = true;
      break;
    case 0xfeedface:
      f.order_ = std::endian::big;
      f.is64_ = false;
      break;
    case 0xfeedfacf:
      f.order_ = std::endian::big;
      f.is64_ = true;
      break;
    case 0xcafebabe:
    case 0xcafebabf:
      return fail("universal file is not a single-architecture Mach-O file");
    default:
      return fail("invalid magic number " + hexNumber(*be));
  }
  const std::uint64_t hdrSize = f.is64_ ? 32 : 28;
  // ncmds and sizeofcmds are the header words at offsets 16 and 20, after the magic, CPU type,
  // subtype and file type.
  ByteReader h(file, f.order_, 16);
  std::uint64_t ncmds = h.read<std::uint32_t>();
  std::uint64_t sizeofcmds = h.read<std::uint32_t>();
  if (!h.ok() || file.size() < hdrSize) return fail("file too short for a Mach-O header");
  if (!inRange(hdrSize, sizeofcmds, file.size())) {
    return fail("load commands of size " + hexNumber(sizeofcmds) + " run past the end of the file");
  }
  // Every command is at least 8 bytes (cmd and cmdsize), so for example 0x40 bytes hold at most 8
  // commands. This rejects absurd counts before the loop starts.
  if (ncmds > sizeofcmds / 8) {
    return fail(std::to_string(ncmds) + " load commands cannot fit in " + hexNumber(sizeofcmds) +
                " bytes");
  }
  Bytes cmds =
      file.subspan(static_cast<std::size_t>(hdrSize), static_cast<std::size_t>(sizeofcmds));

  std::uint64_t off = 0;
  for (std::uint64_t i = 0; i < ncmds; ++i) {
    ByteReader r(cmds, f.order_, off);
    std::uint32_t cmd = r.read<std::uint32_t>();
    std::uint64_t cmdsize = r.read<std::uint32_t>();
    const std::string where =
        "load command " + std::to_string(i) + " at " + hexNumber(hdrSize + off);
    // A cmdsize below 8, zero included, would leave off stuck on the same bytes. Requiring at
    // least 8 guarantees the walk advances.
    if (!r.ok() || cmdsize < 8 || !inRange(off, cmdsize, cmds.size())) {
      return fail(where + " has a bad size " + hexNumber(cmdsize));
    }
    if (cmd == LC_SEGMENT || cmd == LC_SEGMENT_64) {
      const bool wide = cmd == LC_SEGMENT_64;
      const unsigned w = wide ? 8 : 4;
      const std::uint64_t fixed = wide ? 72 : 56;
      // fixed is the size of the segment command without sections and rec is the size of one
      // section record. For 64-bit these are 72 and 80; for 32-bit, 56 and 68.
      const std::uint64_t rec = wide ? 80 : 68;
      if (cmdsize < fixed) return fail(where + " is too small for a segment");
      Bytes c = cmds.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(cmdsize));
      ByteReader s(c, f.order_, 8);
      MachOSegment seg;
      seg.name = fixedName(s.bytes(16));
      seg.vmaddr = s.word(w);
      seg.vmsize = s.word(w);
      seg.fileoff = s.word(w);
      seg.filesize = s.word(w);
      seg.maxprot = s.read<std::uint32_t>();
      seg.initprot = s.read<std::uint32_t>();
      std::uint64_t nsects = s.read<std::uint32_t>();
      // This bound keeps every section record inside c. For example, cmdsize 232 in 64-bit allows
      // (232 - 72) / 80 = 2 sections. With that bound in place, the reads in the section loop need
      // no ok() check.
      if (!s.ok() || nsects > (cmdsize - fixed) / rec) {
        return fail(where + " is too small for its segment and " + std::to_string(nsects) +
                    " sections");
      }
      f.segments_.push_back(seg);
      for (std::uint64_t k = 0; k < nsects; ++k) {
        ByteReader t(c, f.order_, fixed + k * rec);
        Section sec;
        sec.name = fixedName(t.bytes(16));
        t.skip(16);  // segname: sections are found by their own name only
        sec.addr = t.word(w);
        sec.size = t.word(w);
        // A Mach-O section has a single size, used for both its file and memory extent.
        sec.memSize = sec.size;
        sec.offset = t.read<std::uint32_t>();
        t.skip(4 + 4 + 4);  // align, reloff, nreloc
        sec.flags = t.read<std::uint32_t>();
        // The section type is the low byte of the flags. Zero-fill types occupy memory but have no
        // bytes in the file.
        sec.fileBacked = !isZeroFill(static_cast<std::uint32_t>(sec.flags));
        f.sections_.push_back(sec);
      }
    }
    // Commands other than segments are skipped by their size.
    off += cmdsize;
  }
  return f;
}

Result<std::optional<DataArea>> MachOFile::buildInfoArea() const {
  if (const Section* s = section("__go_buildinfo")) return areaOf(*s);
  // Older toolchains: the first read-write segment.
  for (const auto& seg : segments_) {
    if (seg.vmaddr != 0 && seg.filesize != 0 && seg.initprot == 3 && seg.maxprot == 3) {
      return DataArea{seg.vmaddr, clippedRange(file_, seg.fileoff, seg.filesize)};
    }
  }
  return std::nullopt;
}

Bytes MachOFile::bytesAt(std::uint64_t addr) const {
  for (const auto& seg : segments_) {
    if (seg.name == "__PAGEZERO") continue;
    // The offset is compared with filesize, not vmsize, so only file-backed bytes are found.
    // Segments are tried in load-command order.
    if (addr >= seg.vmaddr && addr - seg.vmaddr < seg.filesize) {
      return bytesInRange(addr, seg.vmaddr, seg.fileoff, seg.filesize);
    }
  }
  return {};
}

}  // namespace lorix
