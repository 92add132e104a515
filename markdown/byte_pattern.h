// A compiled regular expression over bytes, behind an interface of plain types.
//
// The engine is RE2, a C++ library whose classes hold standard strings: code built against
// another C++ standard library than RE2's (clang's libc++ instead of Debian's libstdc++)
// cannot use them. Only byte_pattern.cpp includes RE2, and that one file is always compiled
// against RE2's standard library; nothing of either library crosses this interface.
#pragma once

#include <cstddef>

namespace markdown::detail {

class BytePattern {
 public:
  /// Compiles `pattern` (RE2 syntax) to match bytes, any byte standing for itself.
  explicit BytePattern(const char* pattern);
  ~BytePattern();
  BytePattern(const BytePattern&) = delete;
  BytePattern& operator=(const BytePattern&) = delete;

  /// Finds the leftmost match in text[pos, size), starting exactly at pos when `anchored`.
  /// On a match, sets *begin and *end to its offsets in `text` and answers true.
  bool match(const char* text, std::size_t size, std::size_t pos, bool anchored, std::size_t* begin,
             std::size_t* end) const;

 private:
  void* re_;
};

}  // namespace markdown::detail
