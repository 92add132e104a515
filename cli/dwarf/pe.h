// A reader of PE images (PE32 and PE32+) with the COFF symbol table and its string table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/dwarf/bytes.h"
#include "cli/dwarf/image.h"
#include "support/error.h"

namespace lorix {

struct PeSection {
  std::string_view name;  // long names resolved through the string table
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
  std::uint32_t characteristics = 0;
};

struct PeSymbol {
  std::string_view name;
  std::uint32_t value = 0;
  std::int16_t sectionNumber = 0;  // 1-based; 0 and below: undefined, absolute, debugging
};

/// The headers, sections and COFF symbols of a PE file. The file's bytes must outlive this
/// object.
class PeFile : public Image {
 public:
  enum class OptionalHeader { None, Pe32, Pe32Plus, Other };

  [[nodiscard]] static Result<PeFile> parse(Bytes file);

  OptionalHeader optionalHeader() const { return opt_; }
  /// ImageBase of a PE32 (widened) or PE32+ optional header; 0 for the other kinds.
  std::uint64_t imageBase() const { return imageBase_; }
  const std::vector<PeSection>& sections() const { return sections_; }
  std::uint32_t symbolCount() const { return nsyms_; }

  /// The first section named exactly `name`.
  const PeSection* section(std::string_view name) const;
  /// A section's bytes stored in the file.
  [[nodiscard]] Result<Bytes> data(const PeSection& s) const;
  /// Calls `f(symbol)` for each COFF symbol in file order, skipping auxiliary records, until
  /// `f` returns true; returns that symbol, or nothing. Fails on a malformed symbol name.
  template <class F>
  [[nodiscard]] Result<std::optional<PeSymbol>> findSymbol(F&& f) const;

  std::optional<DataArea> buildInfoArea() const override;
  Bytes bytesAt(std::uint64_t addr) const override;

 private:
  [[nodiscard]] Result<PeSymbol> symbol(std::uint32_t index) const;

  Bytes file_;
  OptionalHeader opt_ = OptionalHeader::None;
  std::uint64_t imageBase_ = 0;
  std::vector<PeSection> sections_;
  Bytes symtab_;  // nsyms_ records of 18 bytes
  Bytes strtab_;  // the string table, its size word included
  std::uint32_t nsyms_ = 0;
};

template <class F>
Result<std::optional<PeSymbol>> PeFile::findSymbol(F&& f) const {
  std::uint32_t i = 0;
  while (i < nsyms_) {
    auto sym = symbol(i);
    if (!sym) return std::unexpected(sym.error());
    if (f(*sym)) return std::optional<PeSymbol>(*sym);
    // The auxiliary records after a symbol belong to it; they are counted but not symbols.
    std::uint32_t aux = symtab_[static_cast<std::size_t>(i) * 18 + 17];
    i += 1 + std::min(aux, nsyms_ - i - 1);
  }
  return std::optional<PeSymbol>();
}

}  // namespace lorix
