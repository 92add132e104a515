/*
 * Finds the build-information record that Go's linker writes into an executable and extracts the
 * toolchain version and main package path. A format reader, seen through Image, supplies the area
 * to scan and the file bytes behind any address. The record either holds its two strings inline or
 * points to two Go string headers. moduleText then unframes the module string and mainPackagePath
 * searches it.
 */
#include "cli/dwarf/buildinfo.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "cli/dwarf/elf.h"
#include "cli/dwarf/macho.h"
#include "cli/dwarf/pe.h"

namespace lorix {
namespace {

constexpr std::uint8_t kMagic[14] = {0xff, ' ', 'G', 'o', ' ', 'b', 'u',
                                     'i',  'l', 'd', 'i', 'n', 'f', ':'};
constexpr std::size_t kHeaderSize = 32;

std::string_view text(Bytes b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

// A Go string header (data pointer, length) at `addr`; "" when any of it is not file-backed.
std::string goString(const Image& image, std::uint64_t addr, unsigned ptrsize, std::endian order) {
  // Both words must lie in file bytes at `addr`, and a length running past the data's segment also
  // yields "".
  Bytes hdr = image.bytesAt(addr);
  auto data = readWord(hdr, 0, ptrsize, order);
  auto len = readWord(hdr, ptrsize, ptrsize, order);
  if (!data || !len) return "";
  auto b = slice(image.bytesAt(*data), 0, *len);
  if (!b) return "";
  return std::string(text(*b));
}

// A uvarint length and that many bytes at `pos`.
std::optional<std::string_view> lengthPrefixed(Bytes b, std::size_t& pos) {
  // pos moves past the string only when both the length and its bytes fit, so a failed read leaves
  // it unchanged.
  auto n = readUvarint(b, pos, 10);
  if (!n) return std::nullopt;
  auto s = slice(b, n->next, n->value);
  if (!s) return std::nullopt;
  pos = n->next + static_cast<std::size_t>(n->value);
  return text(*s);
}

}  // namespace

std::string_view moduleText(std::string_view framed) {
  // A 40-byte string passes when its byte 23 is a newline, and yields bytes 16 to 23: text ending
  // in a newline right before the 16-byte end marker.
  if (framed.size() >= 33 && framed[framed.size() - 17] == '\n') {
    return framed.substr(16, framed.size() - 32);
  }
  return {};
}

std::string_view mainPackagePath(std::string_view modinfo) {
  while (!modinfo.empty()) {
    std::size_t nl = modinfo.find('\n');
    if (nl == std::string_view::npos) break;  // an unfinished last line counts for nothing
    std::string_view line = modinfo.substr(0, nl);
    if (line.starts_with("path\t")) return line.substr(5);
    modinfo.remove_prefix(nl + 1);
  }
  return {};
}

Result<BuildInfo> readBuildInfo(const Image& image) {
  auto area = image.buildInfoArea();
  if (!area) return fail("no data section for build information");
  Bytes b = area->bytes;

  // The record starts at a 16-byte aligned address.
  std::size_t i = static_cast<std::size_t>((16 - area->addr % 16) % 16);
  std::optional<std::size_t> at;
  // For an area at 0x1008 the scan starts at offset 8, address 0x1010, steps 16 bytes, and stops
  // where fewer bytes than the marker remain.
  for (; i < b.size() && b.size() - i >= sizeof kMagic; i += 16) {
    if (b[i] == 0xff && std::memcmp(b.data() + i, kMagic, sizeof kMagic) == 0) {
      at = i;
      break;
    }
  }
  // Finding the marker is not enough: the whole 32-byte header, with pointer size at byte 14 and
  // flags at byte 15, must fit in the area.
  if (!at || b.size() - *at < kHeaderSize) return fail("not a Go executable");
  Bytes hdr = b.subspan(*at, kHeaderSize);
  const unsigned ptrsize = hdr[14];
  const std::uint8_t flags = hdr[15];
  const std::uint64_t recAddr = area->addr + *at;

  BuildInfo info;
  std::string framed;
  if ((flags & 2) != 0) {
    // Inline strings after the header: read them from the segment that holds the record, or
    // from the area when only it is known.
    Bytes rest = image.bytesAt(recAddr + kHeaderSize);
    Bytes inArea = tail(b, *at + kHeaderSize);
    // The longer of the segment view and the area's own tail is used.
    if (rest.size() < inArea.size()) rest = inArea;
    std::size_t pos = 0;
    auto version = lengthPrefixed(rest, pos);
    auto mod = version ? lengthPrefixed(rest, pos) : std::nullopt;
    if (!mod) return fail("build information strings run past the data at " + hex(recAddr));
    info.version = *version;
    framed = *mod;
  } else {
    // Only the pointer form checks the pointer size, because only it reads words.
    if (ptrsize != 4 && ptrsize != 8) {
      return fail("build information has a bad pointer size " + std::to_string(ptrsize));
    }
    std::endian order = (flags & 1) != 0 ? std::endian::big : std::endian::little;
    std::uint64_t versionAddr = *readWord(hdr, 16, ptrsize, order);
    std::uint64_t modAddr = *readWord(hdr, 16 + ptrsize, ptrsize, order);
    info.version = goString(image, versionAddr, ptrsize, order);
    framed = goString(image, modAddr, ptrsize, order);
  }
  // An empty version fails either form, including pointers to bytes absent from the file.
  if (info.version.empty()) return fail("not a Go executable");
  info.mainPath = mainPackagePath(moduleText(framed));
  return info;
}

Result<BuildInfo> readBuildInfo(Bytes file) {
  if (auto elf = ElfFile::parse(file)) return readBuildInfo(*elf);
  if (auto macho = MachOFile::parse(file)) return readBuildInfo(*macho);
  auto pe = PeFile::parse(file);
  if (!pe) return fail("not an executable of a known format", pe.error());
  return readBuildInfo(*pe);
}

}  // namespace lorix
