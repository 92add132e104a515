/*
 * Converts strings between UTF-16 and UTF-8, one forward pass each. Surrogate pairs are built or
 * split by hand, and single code points go through the text helpers. Each direction returns a
 * failure Result at the first bad position instead of substituting a character.
 */
#include "support/utf16.h"

#include <cstdio>

#include "text/utf8.h"

namespace lorix {
namespace {

std::string unitText(char16_t unit) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(unit));
  return buf;
}

}  // namespace

Result<std::string> utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t u = s[i];
    if (u < 0xD800 || u > 0xDFFF) {
      text::appendUtf8(out, u);
      continue;
    }
    // A high surrogate needs a low one right after it. For example, D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A lone low surrogate, or a high one at the end of the
    // string, falls through to the failure below.
    if (u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      text::appendUtf8(out,
                       0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
      ++i;
      continue;
    }
    return fail("unpaired surrogate " + unitText(u) + " at position " + std::to_string(i));
  }
  return out;
}

Result<std::u16string> utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    std::size_t n = text::decodeUtf8(s, i, cp);
    if (n == 0) return fail("invalid UTF-8 at byte " + std::to_string(i));
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += n;
  }
  return out;
}

}  // namespace lorix
