// The seam between the executable-format readers and the format-neutral build-information
// reader: where the record may lie, and the file-backed bytes at an address.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/dwarf/bytes.h"

namespace lorix {

/// A range of the loaded program: its address and the part of it that the file holds.
struct DataArea {
  std::uint64_t addr = 0;
  Bytes bytes;
};

/// A parsed executable seen as a loaded program.
class Image {
 public:
  virtual ~Image() = default;
  /// The area that Go's toolchain fills with the build-information record, if the file
  /// has one of the kind each format uses for it.
  virtual std::optional<DataArea> buildInfoArea() const = 0;
  /// The file-backed bytes from address `addr` to the end of the segment or section that
  /// holds it; empty when no file bytes lie at that address.
  virtual Bytes bytesAt(std::uint64_t addr) const = 0;

 protected:
  Image() = default;
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
};

}  // namespace lorix
