#include "build_info.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace lorix {
namespace {

constexpr std::uint8_t kMagic[14] = {0xff, ' ', 'G', 'o', ' ', 'b', 'u',
                                     'i',  'l', 'd', 'i', 'n', 'f', ':'};
constexpr std::size_t kHeaderSize = 32;
// The search hands back what it has passed in steps of this size.
constexpr std::size_t kReleaseStep = std::size_t{1} << 20;

std::atomic<std::uint64_t> scannedBytes{0};

// Offset in `b` of the record's magic: the first one at a 16-byte aligned address (the area
// starts at `addr`), looked for only in the stretches that `scan` says the file stores.
std::optional<std::size_t> findMagic(Bytes b, std::uint64_t addr, const AreaScan& scan) {
  const std::size_t first = static_cast<std::size_t>((16 - addr % 16) % 16);
  // The first aligned offset at or after `off`.
  auto aligned = [&](std::size_t off) {
    return off <= first ? first : first + (off - first + 15) / 16 * 16;
  };
  std::size_t i = first;
  while (i < b.size() && b.size() - i >= sizeof kMagic) {
    Bytes rest = b.subspan(i);
    Bytes stored = scan.dataIn ? scan.dataIn(rest) : rest;
    if (stored.empty()) return std::nullopt;  // only holes remain
    if (stored.data() < rest.data() || stored.data() + stored.size() > rest.data() + rest.size()) {
      stored = rest;  // an answer about other bytes: read everything
    }
    const std::size_t end = static_cast<std::size_t>(stored.data() + stored.size() - b.data());
    std::size_t from = aligned(static_cast<std::size_t>(stored.data() - b.data()));
    std::size_t released = from;  // what this stretch holds before here has been handed back
    for (std::size_t j = from; j < end && b.size() - j >= sizeof kMagic; j += 16) {
      if (b[j] == 0xff && std::memcmp(b.data() + j, kMagic, sizeof kMagic) == 0) {
        scannedBytes.fetch_add(j + sizeof kMagic - from, std::memory_order_relaxed);
        return j;
      }
      if (scan.release && j - released >= kReleaseStep) {
        scan.release(b.subspan(released, j - released));
        released = j;
      }
    }
    if (end > from) {
      scannedBytes.fetch_add(end - from, std::memory_order_relaxed);
      if (scan.release) scan.release(b.subspan(released, end - released));
    }
    i = aligned(end);  // past `stored`, which ends at a hole or at the end of the area
  }
  return std::nullopt;
}

// A Go string header (data pointer, length) at `addr`; "" when any of it is not file-backed.
std::string goString(const Image& image, std::uint64_t addr, unsigned ptrsize, std::endian order) {
  Bytes hdr = image.bytesAt(addr);
  auto data = readWord(hdr, 0, ptrsize, order);
  auto len = readWord(hdr, ptrsize, ptrsize, order);
  if (!data || !len) return "";
  auto b = byteRange(image.bytesAt(*data), 0, *len);
  if (!b) return "";
  return std::string(asText(*b));
}

// A uvarint length and that many bytes at `pos`.
std::optional<std::string_view> lengthPrefixed(Bytes b, std::size_t& pos) {
  auto n = readUvarint(b, pos, 10);
  if (!n) return std::nullopt;
  auto s = byteRange(b, n->next, n->value);
  if (!s) return std::nullopt;
  pos = n->next + static_cast<std::size_t>(n->value);
  return asText(*s);
}

}  // namespace

std::uint64_t buildInfoBytesScanned() { return scannedBytes.load(std::memory_order_relaxed); }

std::string_view moduleText(std::string_view framed) {
  if (framed.size() >= 33 && framed[framed.size() - 17] == '\n') {
    return framed.substr(16, framed.size() - 32);
  }
  return {};
}

namespace {

// The rest of the first line of `modinfo` that starts with `keyword` and a tab; nothing when
// there is none. An unfinished last line counts for nothing.
std::optional<std::string_view> firstLine(std::string_view modinfo, std::string_view keyword) {
  while (!modinfo.empty()) {
    std::size_t nl = modinfo.find('\n');
    if (nl == std::string_view::npos) break;
    std::string_view line = modinfo.substr(0, nl);
    if (line.size() > keyword.size() && line.starts_with(keyword) && line[keyword.size()] == '\t') {
      return line.substr(keyword.size() + 1);
    }
    modinfo.remove_prefix(nl + 1);
  }
  return std::nullopt;
}

// The field of `fields` before the first tab, and `fields` moved past that tab.
std::string_view nextField(std::string_view& fields) {
  std::size_t tab = fields.find('\t');
  std::string_view f = fields.substr(0, tab);
  fields.remove_prefix(tab == std::string_view::npos ? fields.size() : tab + 1);
  return f;
}

}  // namespace

std::string_view mainPackagePath(std::string_view modinfo) {
  return firstLine(modinfo, "path").value_or(std::string_view());
}

std::optional<ModuleVersion> mainModule(std::string_view modinfo) {
  auto fields = firstLine(modinfo, "mod");
  if (!fields) return std::nullopt;
  // "mod", the module path, its version and a checksum that may be missing.
  ModuleVersion m;
  m.path = nextField(*fields);
  m.version = nextField(*fields);
  return m;
}

Result<BuildInfo> readBuildInfo(const Image& image, const AreaScan& scan) {
  auto area = image.buildInfoArea();
  if (!area) return fail("error reading the build-information area", area.error());
  if (!*area) return fail("no data section for build information");
  Bytes b = (*area)->bytes;
  const std::uint64_t areaAddr = (*area)->addr;
  std::optional<std::size_t> at = findMagic(b, areaAddr, scan);
  if (!at || b.size() - *at < kHeaderSize) return fail("not a Go executable");
  Bytes hdr = b.subspan(*at, kHeaderSize);
  const unsigned ptrsize = hdr[14];
  const std::uint8_t flags = hdr[15];
  const std::uint64_t recAddr = areaAddr + *at;

  BuildInfo info;
  std::string framed;
  if ((flags & 2) != 0) {
    // Inline strings after the header: read them from the segment that holds the record, or
    // from the area when only it is known.
    Bytes rest = image.bytesAt(recAddr + kHeaderSize);
    Bytes inArea = bytesFrom(b, *at + kHeaderSize);
    if (rest.size() < inArea.size()) rest = inArea;
    std::size_t pos = 0;
    auto version = lengthPrefixed(rest, pos);
    auto mod = version ? lengthPrefixed(rest, pos) : std::nullopt;
    if (!mod) return fail("build information strings run past the data at " + hexNumber(recAddr));
    info.version = *version;
    framed = *mod;
  } else {
    if (ptrsize != 4 && ptrsize != 8) {
      return fail("build information has a bad pointer size " + std::to_string(ptrsize));
    }
    std::endian order = (flags & 1) != 0 ? std::endian::big : std::endian::little;
    std::uint64_t versionAddr = *readWord(hdr, 16, ptrsize, order);
    std::uint64_t modAddr = *readWord(hdr, 16 + ptrsize, ptrsize, order);
    info.version = goString(image, versionAddr, ptrsize, order);
    framed = goString(image, modAddr, ptrsize, order);
  }
  if (info.version.empty()) return fail("not a Go executable");
  std::string_view modinfo = moduleText(framed);
  info.mainPath = mainPackagePath(modinfo);
  info.mainModule = mainModule(modinfo);
  return info;
}

Result<BuildInfo> readBuildInfo(const Executable& exe) {
  auto image = exe.image();
  if (!image) return fail("not an executable of a known format", image.error());
  return readBuildInfo(**image, {.dataIn = [&](Bytes rest) { return exe.dataIn(rest); },
                                 .release = [&](Bytes scanned) { exe.release(scanned); }});
}

Result<BuildInfo> readBuildInfo(Bytes file) { return readBuildInfo(Executable::view(file)); }

}  // namespace lorix
