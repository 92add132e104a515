// Character-reference decoding with the named-reference table of HTML.
#include "entities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/ascii.h"

namespace markdown::detail {
namespace {

struct NamedReference {
  std::string_view name;
  std::string_view value;
};

#include "entities_table.inc"

// The longest name that may stand without ";" ("frac34", "middot", ...).
constexpr std::size_t kLongestLegacyName = 6;

// Numeric references to 0x80-0x9F mean windows-1252 characters; 0 keeps the control.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#..." at the start of `text`: decimal or hexadecimal digits, then an optional ";".
std::size_t decodeNumeric(Buffer& out, std::string_view text) {
  std::size_t i = 2;
  int base = 10;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  }
  const std::size_t digitsStart = i;
  char32_t value = 0;
  bool tooLarge = false;
  for (; i < text.size(); ++i) {
    int d =
        base == 16 ? hexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    if (!tooLarge) {
      value = value * static_cast<char32_t>(base) + static_cast<char32_t>(d);
      tooLarge = value > 0x10FFFF;  // saturate: the digits may go on for ever
    }
  }
  if (i == digitsStart) return 0;
  if (i < text.size() && text[i] == ';') ++i;
  if (tooLarge || value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
    value = 0xFFFD;
  } else if (value >= 0x80 && value <= 0x9F && kWindows1252[value - 0x80] != 0) {
    value = kWindows1252[value - 0x80];
  }
  if (value == 0x1B) {
    // A reference never writes ESC: the renderer's output keeps ESC for its own styles.
    out += "^[";
  } else {
    appendUtf8(out, value);
  }
  return i;
}

// "&name" at the start of `text`: the longest name of the table that the text begins with.
std::size_t decodeNamed(Buffer& out, std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && text::isAsciiAlnum(text[end])) ++end;
  const std::size_t run = end - 1;
  if (run == 0) return 0;
  // A name with ";" can only match the whole run; names without it are the legacy ones.
  if (end < text.size() && text[end] == ';') {
    std::string_view v = namedReference(text.substr(1, run + 1));
    if (!v.empty()) {
      out += v;
      return end + 1;
    }
  }
  for (std::size_t n = std::min(run, kLongestLegacyName); n >= 2; --n) {
    std::string_view v = namedReference(text.substr(1, n));
    if (!v.empty()) {
      out += v;
      return n + 1;
    }
  }
  return 0;
}

}  // namespace

std::string_view namedReference(std::string_view name) {
  const NamedReference* first = kNamedReferences;
  const NamedReference* last = kNamedReferences + kNamedReferenceCount;
  auto it = std::lower_bound(
      first, last, name, [](const NamedReference& r, std::string_view n) { return r.name < n; });
  if (it != last && it->name == name) return it->value;
  return {};
}

std::size_t decodeReference(Buffer& out, std::string_view text) {
  if (text.size() < 2 || text[0] != '&') return 0;
  if (text[1] == '#') return decodeNumeric(out, text);
  return decodeNamed(out, text);
}

void appendDecoded(Buffer& out, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const void* amp = std::memchr(text.data() + done, '&', text.size() - done);
    if (amp == nullptr) break;
    std::size_t i = static_cast<std::size_t>(static_cast<const char*>(amp) - text.data());
    out.append(text, done, i - done);
    std::size_t n = decodeReference(out, text.substr(i));
    if (n == 0) {
      out += '&';
      n = 1;
    }
    done = i + n;
  }
  out.append(text, done);
}

}  // namespace markdown::detail
