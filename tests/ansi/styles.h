// Test helper: the eight escape sequences the terminal renderer may write, listed here apart
// from the renderer's own table on purpose, so that a test can check the table against them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace markdown::testing {

inline constexpr std::array<std::string_view, 8> kStyleSequences = {
    "\x1b[0;0m",  "\x1b[1;33m", "\x1b[0;33m", "\x1b[0;35m",
    "\x1b[1;35m", "\x1b[1;31m", "\x1b[9;30m", "\x1b[0;34m"};

/// `s` with every occurrence of the eight sequences removed.
inline std::string withoutStyles(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t skip = 0;
    for (std::string_view seq : kStyleSequences) {
      if (s.substr(i).starts_with(seq)) skip = seq.size();
    }
    if (skip == 0) out += s[i++];
    i += skip;
  }
  return out;
}

}  // namespace markdown::testing
