// A reader of PE images (PE32 and PE32+) with the COFF symbol table and its string table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "image.h"
#include "support/error.h"

namespace lorix {

struct PeSymbol {
  std::string_view name;
  std::uint32_t value = 0;
  std::int16_t sectionNumber = 0;  // 1-based; 0 and below: undefined, absolute, debugging
};

/// The headers, sections and COFF symbols of a PE file. A section's `addr` is ImageBase plus
/// its VirtualAddress, its `size` is SizeOfRawData and its `memSize` VirtualSize; long names
/// are resolved through the string table.
class PeFile : public Image {
 public:
  enum class OptionalHeader { None, Pe32, Pe32Plus, Other };

  [[nodiscard]] static Result<PeFile> parse(Bytes file);

  OptionalHeader optionalHeader() const { return opt_; }
  /// ImageBase of a PE32 (widened) or PE32+ optional header; 0 for the other kinds.
  std::uint64_t imageBase() const { return imageBase_; }
  std::uint32_t symbolCount() const { return nsyms_; }

  /// Calls `f(symbol)` for each COFF symbol in file order, skipping auxiliary records, until
  /// `f` returns true; returns that symbol, or nothing. Fails on a malformed symbol name.
  template <class F>
  [[nodiscard]] Result<std::optional<PeSymbol>> findSymbol(F&& f) const;

  Bytes bytesAt(std::uint64_t addr) const override;
  [[nodiscard]] Result<std::optional<DataArea>> buildInfoArea() const override;
  [[nodiscard]] Result<GoTables> goTables() const override;

 private:
  explicit PeFile(Bytes file) : Image(file) {}
  [[nodiscard]] Result<PeSymbol> symbol(std::uint32_t index) const;

  OptionalHeader opt_ = OptionalHeader::None;
  std::uint64_t imageBase_ = 0;
  Bytes symtab_;         // nsyms_ records of 18 bytes
  StringTable strings_;  // the string table, its size word included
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
