// A reader of ELF files, 32- and 64-bit in either byte order, over borrowed bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "bytes.h"
#include "image.h"
#include "support/error.h"

namespace lorix {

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
/// not hide the others.
class ElfFile : public Image {
 public:
  static constexpr std::uint32_t SHT_NOBITS = 8;
  static constexpr std::uint32_t PT_LOAD = 1;

  [[nodiscard]] static Result<ElfFile> parse(Bytes file);

  bool is64() const { return is64_; }
  std::endian order() const { return order_; }
  const std::vector<ElfProg>& progs() const { return progs_; }

  Bytes bytesAt(std::uint64_t addr) const override;
  [[nodiscard]] Result<std::optional<DataArea>> buildInfoArea() const override;
  [[nodiscard]] Result<GoTables> goTables() const override;

 private:
  explicit ElfFile(Bytes file) : Image(file) {}

  bool is64_ = false;
  std::endian order_ = std::endian::little;
  std::vector<ElfProg> progs_;
};

}  // namespace lorix
