// A reader of the Go runtime's function and line table (pclntab), layouts of Go 1.2, 1.16,
// 1.18 and 1.20, in either byte order and pointer size.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "support/error.h"

namespace lorix {

struct GoFunc {
  std::string_view name;
  std::uint64_t entry = 0;
};

struct SourcePos {
  std::string_view file;  // "" when the table records none
  std::int64_t line = -1;
  std::size_t func = 0;  // index of the function in table order
};

/// A view of a pclntab. The header and the function table are checked when parsed; function
/// records, names and pc-value tables are checked when read, and a broken one yields an error
/// that says what is wrong with it. The bytes must outlive this object. Name lookups remember
/// what they searched (see StringTable): one table serves one thread.
class LineTable {
 public:
  enum class Version { V12, V116, V118, V120 };

  /// The largest table read. Real ones stay far below (tens of MB for the largest programs);
  /// a header claiming more comes from a damaged or hostile file.
  static constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 30;
  /// The largest function table read, 2M functions in the layouts of Go 1.18 and later (1M
  /// before): a walk over the functions reads it whole. The largest Go programs have a few
  /// hundred thousand functions; a table that lists more is damaged or hostile, and could
  /// make lorix read up to kMaxSize of it from a file that stores almost none of it.
  static constexpr std::uint64_t kMaxFunctabSize = std::uint64_t{16} << 20;

  /// `textStart` is the address of the code section; Go 1.18 and later tables store entry
  /// offsets from it.
  [[nodiscard]] static Result<LineTable> parse(Bytes data, std::uint64_t textStart);

  Version version() const { return version_; }
  unsigned ptrSize() const { return ptrsize_; }
  unsigned quantum() const { return quantum_; }
  std::size_t size() const { return static_cast<std::size_t>(nfunc_); }

  /// Entry address of function `i` (i < size()).
  std::uint64_t entry(std::size_t i) const;
  /// The end of the code the table covers.
  std::uint64_t end() const;
  /// Name of function `i` (i < size()); an error when its record or name is malformed.
  [[nodiscard]] Result<std::string_view> name(std::size_t i) const;
  /// The function list in table order; functions with malformed records are left out.
  std::vector<GoFunc> funcs() const;
  /// Index of the first function named exactly `name`.
  std::optional<std::size_t> findFunc(std::string_view name) const;
  /// The source file and line of an address, and the function holding it; an error when no
  /// function covers the address. A file or line that the function's record does not give
  /// stays "" or -1.
  [[nodiscard]] Result<SourcePos> pcToLine(std::uint64_t pc) const;

 private:
  struct Record {
    std::uint64_t off;  // offset of the function record in the table
    std::uint64_t entry;
  };
  Result<Record> record(std::size_t i) const;
  Result<std::uint32_t> field(const Record& r, std::size_t i, unsigned off) const;
  std::optional<std::int64_t> pcValue(std::uint64_t tableOff, std::uint64_t entry,
                                      std::uint64_t pc) const;
  std::optional<std::string_view> fileName(const Record& r, std::int64_t fno) const;
  std::uint64_t word(std::uint64_t off) const;  // a functab field; checked at parse time

  Bytes data_;
  StringTable strings_;  // function and file names: C strings anywhere in the table
  Version version_ = Version::V12;
  std::endian order_ = std::endian::little;
  unsigned ptrsize_ = 8;
  unsigned quantum_ = 1;
  std::uint64_t textStart_ = 0;
  std::uint64_t nfunc_ = 0;
  std::uint64_t funcnameOff_ = 0;
  std::uint64_t cuOff_ = 0;
  std::uint64_t filetabOff_ = 0;
  std::uint64_t pctabOff_ = 0;
  std::uint64_t functabOff_ = 0;
  unsigned functabWidth_ = 8;     // width of a functab field
  std::uint64_t v12Filetab_ = 0;  // Go 1.2 layout: offset of the file table
  std::uint32_t v12Nfiles_ = 0;
};

}  // namespace lorix
