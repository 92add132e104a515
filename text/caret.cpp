/*
 * Shows control characters in caret notation so that outside text cannot drive a terminal.
 * appendCaret and findCaret classify bytes alike: C0 controls other than TAB (and LF when kept),
 * DEL, and C1 controls, whether encoded as C2 80..9F or met as a stray byte. findCaret lets a
 * caller copy an untouched prefix unchanged; caret wraps appendCaret.
 */
#include "text/caret.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8.h"

namespace text {
namespace {

// Maps 0x80..0x9F onto '@'..'_'; for example 0x9B gives "^[[".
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
        // Adding 0x40 turns 0x00..0x1F into '@'..'_', so ESC 0x1B becomes "^[".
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
      std::size_t n = utf8Length(text, i);
      if (n == 0) {
        // With no valid sequence here, a stray 0x80..0x9F is a C1 control, while other high bytes
        // such as 0xFF or a cut lead byte pass through.
        if (c <= 0x9F) {
          appendC1(out, c);
        } else {
          out += static_cast<char>(c);
        }
        ++i;
      } else if (n == 2 && c == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
        appendC1(out, static_cast<std::uint8_t>(text[i + 1]));
        i += 2;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
    }
  }
}

std::size_t findCaret(std::string_view text, std::size_t from, bool keepNewline) {
  std::size_t i = from;
  while (i < text.size()) {
#if defined(__SSE2__)
    // Step over printable ASCII, tabs and (when kept) newlines 16 bytes at a time: nearly all
    // of a rendered document. Bytes from 0x80 up are negative as signed chars and stop here.
    const __m128i space = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i tab = _mm_set1_epi8('\t');
    // Without keepNewline this repeats the tab test, so a newline is not kept.
    const __m128i newline = _mm_set1_epi8(keepNewline ? '\n' : '\t');
    while (text.size() - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      // The signed compare passes bytes above 0x1F and below 0x80; DEL is then removed.
      const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(v, del), _mm_cmpgt_epi8(v, space));
      const __m128i kept = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, newline));
      const unsigned ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(printable, kept)));
      if (ok != 0xFFFF) {
        // The first zero bit of the mask is the first byte needing the scalar step, which may
        // still be valid UTF-8 text.
        i += static_cast<std::size_t>(__builtin_ctz(~ok));
        break;
      }
      i += 16;
    }
    if (i >= text.size()) break;
#endif
    auto c = static_cast<std::uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      ++i;
    } else if (c < 0x20) {
      if (c != '\t' && (c != '\n' || !keepNewline)) return i;
      ++i;
    } else if (c == 0x7F) {
      return i;
    } else {
      std::size_t n = utf8Length(text, i);
      if (n == 0 && c <= 0x9F) return i;
      if (n == 2 && c == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) return i;
      // A byte of 0xA0 or more with no valid sequence is copied unchanged by appendCaret, so one
      // byte is skipped.
      i += n == 0 ? 1 : n;
    }
  }
  return std::string_view::npos;
}

void appendEscShown(std::string& out, std::string_view text) {
  std::size_t done = 0;
  // done moves one past each ESC found; for example "a\x1bb" becomes "a^[b".
  for (std::size_t esc; (esc = text.find('\x1b', done)) != std::string_view::npos; done = esc + 1) {
    out.append(text, done, esc - done);
    out += "^[";
  }
  out.append(text, done);
}

std::string caret(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendCaret(out, text);
  return out;
}

}  // namespace text
