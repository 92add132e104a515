// Bounded reads from borrowed executable bytes: fixed-size integers in either byte order,
// C strings of a string table, fixed-width names and uvarints. Nothing here reads outside the
// span it is given.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lorix {

using Bytes = std::span<const std::uint8_t>;

/// Whether [off, off + len) lies inside a buffer of `size` bytes; never computes off + len.
constexpr bool inRange(std::uint64_t off, std::uint64_t len, std::uint64_t size) {
  return off <= size && len <= size - off;
}

/// The bytes [off, off + len) of `b`, or nothing when they do not all lie inside it.
inline std::optional<Bytes> byteRange(Bytes b, std::uint64_t off, std::uint64_t len) {
  if (!inRange(off, len, b.size())) return std::nullopt;
  return b.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(len));
}

/// The bytes of `b` from `off` to its end; empty when `off` is past the end.
inline Bytes bytesFrom(Bytes b, std::uint64_t off) {
  if (off >= b.size()) return {};
  return b.subspan(static_cast<std::size_t>(off));
}

/// The bytes [off, off + len) of `b` as far as `b` holds them: cut at its end, empty when
/// `off` is past it.
inline Bytes clippedRange(Bytes b, std::uint64_t off, std::uint64_t len) {
  Bytes from = bytesFrom(b, off);
  return from.first(static_cast<std::size_t>(std::min<std::uint64_t>(len, from.size())));
}

/// `b` as characters.
inline std::string_view asText(Bytes b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

/// Decodes an integer from sizeof(T) bytes at `p` stored in `order`.
/// Requires: `p` points at sizeof(T) readable bytes.
template <std::unsigned_integral T>
T decodeInt(const std::uint8_t* p, std::endian order) {
  T v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (sizeof(T) > 1) {
    if (order != std::endian::native) v = std::byteswap(v);
  }
  return v;
}

/// The integer at `off` of `b`, or nothing when it does not fit.
template <std::unsigned_integral T>
std::optional<T> readAt(Bytes b, std::uint64_t off, std::endian order) {
  if (!inRange(off, sizeof(T), b.size())) return std::nullopt;
  return decodeInt<T>(b.data() + off, order);
}

/// An unsigned integer `width` (4 or 8) bytes wide at `off`, widened; nothing when it does
/// not fit or the width is another.
inline std::optional<std::uint64_t> readWord(Bytes b, std::uint64_t off, unsigned width,
                                             std::endian order) {
  if (width == 4) {
    auto v = readAt<std::uint32_t>(b, off, order);
    if (!v) return std::nullopt;
    return *v;
  }
  if (width == 8) return readAt<std::uint64_t>(b, off, order);
  return std::nullopt;
}

/// Reads fixed-size integers in sequence. The first read past the end fails; later reads fail
/// too and return 0, so a caller can read a whole header and check ok() once.
class ByteReader {
 public:
  ByteReader(Bytes data, std::endian order, std::uint64_t off = 0) : data_(data), order_(order) {
    seek(off);
  }

  template <std::unsigned_integral T>
  T read() {
    Bytes b = bytes(sizeof(T));
    if (b.empty()) return 0;
    return decodeInt<T>(b.data(), order_);
  }
  /// A word of `width` (4 or 8) bytes, widened.
  std::uint64_t word(unsigned width) {
    return width == 8 ? read<std::uint64_t>() : read<std::uint32_t>();
  }
  Bytes bytes(std::uint64_t n) {
    if (!ok_ || n > data_.size() - off_) {  // never off_ + n: it can wrap
      ok_ = false;
      return {};
    }
    Bytes b = data_.subspan(off_, static_cast<std::size_t>(n));
    off_ += static_cast<std::size_t>(n);
    return b;
  }
  void skip(std::uint64_t n) { bytes(n); }
  void seek(std::uint64_t off) {
    if (off > data_.size()) {
      ok_ = false;
    } else {
      off_ = static_cast<std::size_t>(off);
    }
  }
  std::size_t offset() const { return off_; }
  bool ok() const { return ok_; }

 private:
  Bytes data_;
  std::endian order_;
  std::size_t off_ = 0;
  bool ok_ = true;
};

/// A table of C strings (section names, symbol names, function names) looked up by offset.
/// Many offsets may point into one long run without NUL, so such a run is searched once: a
/// search that goes far is remembered, and later lookups inside it or running into it stop
/// there. n lookups cost O(table + n log n) instead of O(table x n). Lookups update that
/// memory: one table serves one thread.
class StringTable {
 public:
  StringTable() = default;
  explicit StringTable(Bytes table) : table_(table) {}

  Bytes bytes() const { return table_; }
  /// The C string starting at `off`: the bytes up to the first NUL. Nothing when `off` is
  /// outside the table or no NUL follows inside it.
  std::optional<std::string_view> at(std::uint64_t off) const;

  /// Bytes searched for a NUL by every table of this process so far (tests check the work
  /// of hostile lookups with it).
  static std::uint64_t bytesSearched();

 private:
  // Searches shorter than this are not remembered: repeating them costs at most this much.
  static constexpr std::uint64_t kRemember = 256;
  Bytes table_;
  // start -> end: the bytes [start, end) hold no NUL, and end is the first NUL at or after
  // start (or the table's size when there is none). The ranges do not overlap.
  mutable std::map<std::uint64_t, std::uint64_t> runs_;
};

/// A name in a fixed-width field: the bytes up to the first NUL, or the whole field when it
/// holds none (a name that fills its field has no terminator).
inline std::string_view fixedName(Bytes field) {
  if (field.empty()) return {};
  const auto* p = field.data();
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(p, 0, field.size()));
  std::size_t n = nul == nullptr ? field.size() : static_cast<std::size_t>(nul - p);
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

struct Uvarint {
  std::uint64_t value;
  std::size_t next;  // offset of the first byte after the number
};

/// An unsigned LEB128 number at `pos` of `b` of at most `maxBytes` bytes (10 fits any 64-bit
/// value). Nothing when it runs off the end or needs more bytes.
inline std::optional<Uvarint> readUvarint(Bytes b, std::size_t pos, unsigned maxBytes) {
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (unsigned i = 0; i < maxBytes && i < 10; ++i) {
    if (pos >= b.size()) return std::nullopt;
    std::uint8_t byte = b[pos++];
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return Uvarint{value, pos};
    shift += 7;
  }
  return std::nullopt;
}

/// "0x" and lower-case hex digits, for messages about offsets and values.
inline std::string hexNumber(std::uint64_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  char buf[16];
  int n = 0;
  do {
    buf[n++] = digits[v & 0xf];
    v >>= 4;
  } while (v != 0);
  std::string s = "0x";
  while (n > 0) s += buf[--n];
  return s;
}

}  // namespace lorix
