// Byte searches for short texts: many of the parser's searches run over a few dozen bytes,
// where a libc call costs more than the search itself.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace markdown::detail {

/// The offset of the first byte at or after `from` that is `a` or `b`, or npos.
inline std::size_t findEither(std::string_view s, std::size_t from, char a, char b) {
#if defined(__SSE2__)
  if (from < s.size()) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    while (s.size() - from >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + from));
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
      if (mask != 0) return from + static_cast<std::size_t>(__builtin_ctz(mask));
      from += 16;
    }
    // The last bytes: one more load that ends at the text's end, its bytes before `from`
    // (already searched) masked off.
    if (from < s.size() && s.size() >= 16) {
      const std::size_t start = s.size() - 16;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + start));
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
      mask &= ~((1u << (from - start)) - 1u);
      return mask != 0 ? start + static_cast<std::size_t>(__builtin_ctz(mask))
                       : std::string_view::npos;
    }
  }
#endif
  for (; from < s.size(); ++from) {
    if (s[from] == a || s[from] == b) return from;
  }
  return std::string_view::npos;
}

}  // namespace markdown::detail
