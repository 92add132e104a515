// What every executable-format reader offers the format-neutral readers (build information,
// Go tables): sections by name, the file-backed bytes at an address, and the area that may
// hold the build-information record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "support/error.h"

namespace lorix {

/// A section in the form all three formats share.
struct Section {
  std::string_view name;      // points into the file's bytes
  std::uint64_t addr = 0;     // where it lies in the loaded program (PE: ImageBase + RVA)
  std::uint64_t offset = 0;   // file offset of its bytes
  std::uint64_t size = 0;     // bytes it holds in the file (PE: SizeOfRawData)
  std::uint64_t memSize = 0;  // bytes in memory (PE: VirtualSize; otherwise `size`)
  std::uint64_t flags = 0;    // ELF sh_flags, Mach-O section flags, PE Characteristics
  std::uint32_t type = 0;     // ELF sh_type; 0 for the other formats
  bool fileBacked = true;     // false: takes no file bytes (ELF NOBITS, Mach-O zero-fill)
};

/// A range of the loaded program: its address and the part of it that the file holds.
struct DataArea {
  std::uint64_t addr = 0;
  Bytes bytes;
};

/// What the symbol-table route needs from an executable, read in place: the bytes are views
/// of the file and live as long as it.
struct GoTables {
  std::uint64_t textStart = 0;  // an address, not a file offset
  Bytes symtab;                 // legacy symbol table; empty in current toolchains, never read
  Bytes pclntab;
};

/// A parsed executable. It views the file's bytes, which must outlive it; it owns nothing
/// that it views, so moving it is safe, and copying is not offered.
class Image {
 public:
  virtual ~Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  Bytes file() const { return file_; }
  const std::vector<Section>& sections() const { return sections_; }
  /// The first section named exactly `name`, in section-table order.
  const Section* section(std::string_view name) const;
  /// A section's bytes in the file; empty for a section that takes none.
  [[nodiscard]] Result<Bytes> data(const Section& s) const;

  /// The file-backed bytes from address `addr` to the end of the segment or section that
  /// holds it; empty when no file bytes lie at that address.
  virtual Bytes bytesAt(std::uint64_t addr) const = 0;
  /// The area that Go's toolchain fills with the build-information record; nothing when the
  /// file has no area of the kind its format uses, an error when that area is broken.
  [[nodiscard]] virtual Result<std::optional<DataArea>> buildInfoArea() const = 0;
  /// The text start, the legacy symbol table and the pclntab, found the way the format keeps
  /// them.
  [[nodiscard]] virtual Result<GoTables> goTables() const = 0;

 protected:
  explicit Image(Bytes file) : file_(file) {}
  Image(Image&&) noexcept = default;
  Image& operator=(Image&&) noexcept = default;

  /// The file-backed bytes at `addr` of a range loaded at `base` from `size` bytes at file
  /// offset `offset`: cut at the end of the range and of the file. Requires base <= addr.
  Bytes bytesInRange(std::uint64_t addr, std::uint64_t base, std::uint64_t offset,
                     std::uint64_t size) const {
    return bytesFrom(clippedRange(file_, offset, size), addr - base);
  }
  /// The build-information area held by `s`, with the error of reading it.
  [[nodiscard]] Result<std::optional<DataArea>> areaOf(const Section& s) const;

  Bytes file_;
  std::vector<Section> sections_;
};

}  // namespace lorix
