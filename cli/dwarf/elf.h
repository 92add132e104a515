// A reader of ELF files, 32- and 64-bit in either byte order, over borrowed bytes.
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

struct ElfSection {
  std::string_view name;  // points into the file's bytes
  std::uint32_t type = 0;
  std::uint64_t flags = 0;
  std::uint64_t addr = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct ElfProg {
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  std::uint64_t offset = 0;
  std::uint64_t vaddr = 0;
  std::uint64_t filesz = 0;
  std::uint64_t memsz = 0;
};

/// The header, section table and program headers of an ELF file, both layouts normalised to
/// one 64-bit form. Section contents are checked only when read, so one broken section does
/// not hide the others. The file's bytes must outlive this object.
class ElfFile : public Image {
 public:
  static constexpr std::uint32_t SHT_NOBITS = 8;
  static constexpr std::uint32_t PT_LOAD = 1;

  [[nodiscard]] static Result<ElfFile> parse(Bytes file);

  bool is64() const { return is64_; }
  std::endian order() const { return order_; }
  const std::vector<ElfSection>& sections() const { return sections_; }
  const std::vector<ElfProg>& progs() const { return progs_; }

  /// The first section named exactly `name`.
  const ElfSection* section(std::string_view name) const;
  /// A section's bytes in the file; empty for a section that occupies none (SHT_NOBITS).
  [[nodiscard]] Result<Bytes> data(const ElfSection& s) const;

  std::optional<DataArea> buildInfoArea() const override;
  Bytes bytesAt(std::uint64_t addr) const override;

 private:
  Bytes file_;
  bool is64_ = false;
  std::endian order_ = std::endian::little;
  std::vector<ElfSection> sections_;
  std::vector<ElfProg> progs_;
};

}  // namespace lorix
