// Test helper: terminal output with ESC and other control bytes made readable in failures.
#pragma once

#include <string>
#include <string_view>

namespace markdown::testing {

/// `s` with ESC written as "\e" and other bytes below 0x20 (except LF) as "\xNN".
inline std::string visible(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string v;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0x1b) {
      v += "\\e";
    } else if ((c < 0x20 && c != '\n') || c == 0x7f) {
      v += "\\x";
      v += kHex[c >> 4];
      v += kHex[c & 15];
    } else {
      v += ch;
    }
  }
  return v;
}

}  // namespace markdown::testing
