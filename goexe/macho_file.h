// A reader of single-architecture Mach-O files, 32- and 64-bit in either byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "image.h"
#include "support/error.h"

namespace lorix {

struct MachOSegment {
  std::string_view name;  // points into the file's bytes
  std::uint64_t vmaddr = 0;
  std::uint64_t vmsize = 0;
  std::uint64_t fileoff = 0;
  std::uint64_t filesize = 0;
  std::uint32_t maxprot = 0;
  std::uint32_t initprot = 0;
};

/// The segments and sections of a thin Mach-O file, sections of all segments in load-command
/// order. A universal ("fat") file is another format and is refused.
class MachOFile : public Image {
 public:
  [[nodiscard]] static Result<MachOFile> parse(Bytes file);

  bool is64() const { return is64_; }
  std::endian order() const { return order_; }
  const std::vector<MachOSegment>& segments() const { return segments_; }

  Bytes bytesAt(std::uint64_t addr) const override;
  [[nodiscard]] Result<std::optional<DataArea>> buildInfoArea() const override;
  [[nodiscard]] Result<GoTables> goTables() const override;

 private:
  explicit MachOFile(Bytes file) : Image(file) {}

  bool is64_ = false;
  std::endian order_ = std::endian::little;
  std::vector<MachOSegment> segments_;
};

}  // namespace lorix
