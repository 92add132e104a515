// A reader of single-architecture Mach-O files, 32- and 64-bit in either byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/dwarf/bytes.h"
#include "cli/dwarf/image.h"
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

struct MachOSection {
  std::string_view name;  // points into the file's bytes
  std::string_view segname;
  std::uint64_t addr = 0;
  std::uint64_t size = 0;
  std::uint32_t offset = 0;
  std::uint32_t flags = 0;
};

/// The segments and sections of a thin Mach-O file. A universal ("fat") file is another
/// format and is refused. The file's bytes must outlive this object.
class MachOFile : public Image {
 public:
  [[nodiscard]] static Result<MachOFile> parse(Bytes file);

  bool is64() const { return is64_; }
  std::endian order() const { return order_; }
  const std::vector<MachOSegment>& segments() const { return segments_; }
  const std::vector<MachOSection>& sections() const { return sections_; }

  /// The first section named exactly `name`, in load-command order, whatever its segment.
  const MachOSection* section(std::string_view name) const;
  /// A section's bytes in the file; empty for the zero-fill kinds.
  [[nodiscard]] Result<Bytes> data(const MachOSection& s) const;

  std::optional<DataArea> buildInfoArea() const override;
  Bytes bytesAt(std::uint64_t addr) const override;

 private:
  Bytes file_;
  bool is64_ = false;
  std::endian order_ = std::endian::little;
  std::vector<MachOSegment> segments_;
  std::vector<MachOSection> sections_;
};

}  // namespace lorix
