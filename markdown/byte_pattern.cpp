/*
 * Wraps one RE2 compiled over Latin-1, so each byte is one character, and keeps it behind a void
 * pointer so no RE2 type crosses the header; the constructor compiles, the destructor deletes, and
 * match searches text[pos, size) and reports offsets.
 */
#include "byte_pattern.h"

#include <re2/re2.h>

namespace markdown::detail {

namespace {

// Bytes, not UTF-8: any byte may stand in a title.
RE2::Options byteOptions() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}

}  // namespace

BytePattern::BytePattern(const char* pattern) : re_(new RE2(pattern, byteOptions())) {}

BytePattern::~BytePattern() { delete static_cast<RE2*>(re_); }

bool BytePattern::match(const char* text, std::size_t size, std::size_t pos, bool anchored,
                        std::size_t* begin, std::size_t* end) const {
  re2::StringPiece in(text, size);
  re2::StringPiece m;
  if (!static_cast<const RE2*>(re_)->Match(in, pos, size,
                                           anchored ? RE2::ANCHOR_START : RE2::UNANCHORED, &m, 1)) {
    return false;
  }
  *begin = static_cast<std::size_t>(m.data() - text);
  *end = *begin + m.size();
  return true;
}

}  // namespace markdown::detail
