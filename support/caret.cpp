/*
 * Renders text for display with every control character in caret notation and finds where such
 * rendering would first change the text. Bytes below 0x20 other than TAB (and LF when kept) become
 * "^" plus the byte plus 0x40, DEL becomes "^?", and the C1 range 0x80–0x9F, whether it arrives as
 * a raw byte or UTF-8 encoded, becomes "^[" plus the value minus 0x40. Valid UTF-8 otherwise
 * passes through, and so do stray bytes from 0xA0 up. findCaret applies the same tests as
 * appendCaret, so the two must change together.
 */
#include "support/caret.h"

#include <cstdint>

namespace lorix {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when there is none.
std::size_t utf8Length(std::string_view s) {
  // `s` must be non-empty, since b(0) reads the first byte unchecked; both callers pass a suffix
  // that starts at an in-range index.
  auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  std::uint8_t c = b(0);
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// For example, 0x85 becomes "^[E", which is ESC followed by the 7-bit letter of that control.
void appendC1(std::string& out, unsigned value) {
  out += "^[";
  out += static_cast<char>(value - 0x40);
}

}  // namespace

void appendCaret(std::string& out, std::string_view text, bool keepNewline) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<std::uint8_t>(text[i]);
    if (c < 0x20) {
      if (c == '\t' || (c == '\n' && keepNewline)) {
        out += static_cast<char>(c);
      } else {
        out += '^';
        // For example, 0x01 becomes "^A" and ESC (0x1B) becomes "^[".
        out += static_cast<char>(c + 0x40);
      }
      ++i;
    } else if (c == 0x7F) {
      out += "^?";
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      std::size_t n = utf8Length(text.substr(i));
      if (n == 0) {
        // A stray byte in 0x80–0x9F is a C1 control on its own; one from 0xA0 up is copied
        // unchanged, as a single byte.
        if (c <= 0x9F) {
          appendC1(out, c);
        } else {
          out += static_cast<char>(c);
        }
        ++i;
      } else if (n == 2 && c == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
        // C2 80 to C2 9F encode U+0080 to U+009F, the C1 controls, so they are shown like the raw
        // bytes.
        appendC1(out, static_cast<std::uint8_t>(text[i + 1]));
        i += 2;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
    }
  }
}

// Returns the index of the first byte at or after `from` that appendCaret would rewrite, or npos
// when none would be rewritten.
std::size_t findCaret(std::string_view text, std::size_t from, bool keepNewline) {
  std::size_t i = from;
  while (i < text.size()) {
    auto c = static_cast<std::uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      ++i;
    } else if (c < 0x20) {
      if (c != '\t' && (c != '\n' || !keepNewline)) return i;
      ++i;
    } else if (c == 0x7F) {
      return i;
    } else {
      std::size_t n = utf8Length(text.substr(i));
      if (n == 0 && c <= 0x9F) return i;
      if (n == 2 && c == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) return i;
      // An invalid byte from 0xA0 up is passed over one byte at a time, matching appendCaret.
      i += n == 0 ? 1 : n;
    }
  }
  return std::string_view::npos;
}

// Reserves only the input size, because caret notation can only lengthen the text.
std::string caret(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendCaret(out, text);
  return out;
}

}  // namespace lorix
