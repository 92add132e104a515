// The span scanner and its handlers for emphasis, strike-through, code spans, line breaks,
// backslash escapes and character references. Links, angle brackets and bare URLs are in
// inline_link.cpp and inline_autolink.cpp.
#include <array>
#include <stdexcept>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "inline_memo.h"
#include "parser.h"

namespace markdown::detail {

namespace {

constexpr std::string_view escapeChars = "\\`*_{}[]()#+-.!:|&<>~";

// Every byte fillInlineCallbacks may give a handler: the span walk steps over all others 16
// bytes at a time.
constexpr std::array<char, 10> kTriggerBytes = {'\n', '&', '*', ':', '<', '[', '\\', '_', '`', '~'};

// The first byte at or after `end` that has a handler in `cb`, or data.size(). Inlined into
// the span walk, which calls it for every run of text.
[[gnu::always_inline]] inline std::size_t nextTrigger(const std::array<inlineParser, 256>& cb,
                                                      std::string_view data, std::size_t end) {
  const std::size_t n = data.size();
  // A trigger right at `end` (a run of them, or a handler that declined its byte) needs no
  // vector search.
  if (end < n && cb[static_cast<unsigned char>(data[end])] != nullptr) return end;
#if defined(__SSE2__)
  while (n - end >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + end));
    __m128i hit = _mm_setzero_si128();
    for (char c : kTriggerBytes) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    // Trigger bytes without a handler (':' or '~' when their extension is off) are skipped.
    while (mask != 0) {
      const std::size_t k = end + static_cast<std::size_t>(__builtin_ctz(mask));
      if (cb[static_cast<unsigned char>(data[k])] != nullptr) return k;
      mask &= mask - 1;
    }
    end += 16;
  }
#endif
  while (end < n && cb[static_cast<unsigned char>(data[end])] == nullptr) ++end;
  return end;
}

/// Runs the nested span walk's nesting accounting on every way out.
class nestingGuard {
 public:
  explicit nestingGuard(parser& p) : p_(p) { ++p_.nesting; }
  ~nestingGuard() { --p_.nesting; }
  nestingGuard(const nestingGuard&) = delete;
  nestingGuard& operator=(const nestingGuard&) = delete;

 private:
  parser& p_;
};

spanFrame::kind markerKind(char c) {
  return c == '*' ? spanFrame::kStar : c == '_' ? spanFrame::kUnderscore : spanFrame::kTilde;
}

int markerIndex(char c) { return c == '*' ? 0 : c == '_' ? 1 : 2; }

/// The next closing candidate for marker `c` in the text that starts at `base` of the span, as
/// a position in the span (kChainNone for none), passing over code spans and links.
std::size_t findEmphChar(spanFrame& f, std::size_t base, char c) {
  const std::size_t n = f.data.size();
  const spanFrame::kind ck = markerKind(c);
  const int chain = spanFrame::kScanChain + markerIndex(c);
  std::size_t result = spanFrame::kChainNone;
  std::size_t i = base, steps = 0;
  bool goingOn = false;  // past a code span, link or escaped byte: the outcome depends on i only
  while (i < n) {
    if (goingOn) {
      if (std::size_t known = f.chainOutcome(chain, i); known != spanFrame::kChainUnknown) {
        result = known;
        break;
      }
      f.chainStep(chain, i, ++steps);
    }
    goingOn = true;
    std::size_t at = std::min(
        {f.next(ck, i), f.next(spanFrame::kBacktick, i), f.next(spanFrame::kOpenBracket, i)});
    if (at >= n) break;
    i = at;
    if (i > base && f.data[i - 1] == '\\') {
      ++i;
      continue;
    }
    char b = f.data[i];
    if (b == c) {
      result = i;
      break;
    }

    std::size_t first = spanFrame::kChainNone;
    if (b == '`') {
      // A code span: its markers do not count, but the first one stands in when it is
      // never closed.
      std::size_t close = f.next(spanFrame::kBacktick, i + 1);
      if (std::size_t mark = f.next(ck, i + 1); mark < close) first = mark;
      if (close >= n) {
        result = first;
        break;
      }
      i = close + 1;
      continue;
    }

    // A link: its text, then whitespace, then a destination or a second bracket.
    std::size_t close = f.next(spanFrame::kCloseBracket, i + 1);
    if (std::size_t mark = f.next(ck, i + 1); mark < close) first = mark;
    i = close + 1;
    if (i < n) i = f.next(spanFrame::kNotSpaceOrNewline, i);
    if (i >= n) {
      result = first;
      break;
    }
    if (f.data[i] != '[' && f.data[i] != '(') {
      if (first != spanFrame::kChainNone) {
        result = first;
        break;
      }
      continue;
    }
    const char same = f.data[i];
    std::size_t again =
        f.next(same == '[' ? spanFrame::kOpenBracket : spanFrame::kOpenParen, i + 1);
    if (first == spanFrame::kChainNone) {
      if (std::size_t mark = f.next(ck, i + 1); mark < again) {
        result = mark;
        break;
      }
    }
    if (again >= n) {
      result = first;
      break;
    }
    i = again + 1;
  }
  f.chainEnd(chain, result);
  return result;
}

/// The scanner's answer as a position in the text that starts at `base`, 0 for none (a marker
/// at the text's first byte included).
std::size_t helperFindEmphChar(spanFrame& f, std::size_t base, char c) {
  std::size_t at = findEmphChar(f, base, c);
  return at == spanFrame::kChainNone ? 0 : at - base;
}

/// A single marker; the text starts at `base`, after the opening marker.
std::size_t helperEmphasis(parser& p, Buffer& out, spanFrame& f, std::size_t base, char c) {
  std::string_view text = f.data.substr(base);
  std::size_t k = helperFindEmphChar(f, base, c);
  if (k == 0) return 0;
  if (k + 1 < text.size() && text[k + 1] == c) return 0;
  if (ascii::isspace(text[k - 1])) return 0;
  if ((p.flags & EXTENSION_NO_INTRA_EMPHASIS) != 0 && k + 1 < text.size() &&
      !ascii::isspace(text[k + 1]) && !ascii::ispunct(text[k + 1])) {
    return 0;
  }
  Buffer work;
  p.inlineSpans(work, text.substr(0, k));
  p.r->Emphasis(out, work);
  return k + 1;
}

/// Two opening markers; the text starts at `base`, after them.
std::size_t helperDoubleEmphasis(parser& p, Buffer& out, spanFrame& f, std::size_t base, char c) {
  const std::size_t n = f.data.size();
  const int chain = spanFrame::kPairChain + markerIndex(c);
  std::size_t closing = spanFrame::kChainNone;
  std::size_t pos = base, steps = 0;
  // A single marker is passed over; the search goes on after it.
  while (pos < n) {
    if (std::size_t known = f.chainOutcome(chain, pos); known != spanFrame::kChainUnknown) {
      closing = known;
      break;
    }
    f.chainStep(chain, pos, ++steps);
    std::size_t r = helperFindEmphChar(f, pos, c);
    if (r == 0) break;
    std::size_t k = pos + r;
    if (k + 1 < n && f.data[k + 1] == c && !ascii::isspace(f.data[k - 1])) {
      closing = k;
      break;
    }
    pos = k + 1;
  }
  f.chainEnd(chain, closing);
  if (closing == spanFrame::kChainNone) return 0;

  const std::size_t k = closing - base;
  Buffer work;
  p.inlineSpans(work, f.data.substr(base, k));
  if (!work.empty()) {
    if (c == '~') {
      p.r->StrikeThrough(out, work);
    } else {
      p.r->DoubleEmphasis(out, work);
    }
  }
  return k + 2;
}

/// Three opening markers; the text starts at `base`, after them.
std::size_t helperTripleEmphasis(parser& p, Buffer& out, spanFrame& f, std::size_t base, char c) {
  std::string_view text = f.data.substr(base);
  std::size_t k = helperFindEmphChar(f, base, c);
  if (k == 0) return 0;
  if (ascii::isspace(text[k - 1])) return 0;
  if (k + 2 < text.size() && text[k + 1] == c && text[k + 2] == c) {
    Buffer work;
    p.inlineSpans(work, text.substr(0, k));
    if (!work.empty()) p.r->TripleEmphasis(out, work);
    return k + 3;
  }
  return 0;
}

}  // namespace

void fillInlineCallbacks(parser& p) {
  auto& cb = p.inlineCallback;
  cb = {};
  cb['\n'] = lineBreak;
  cb['&'] = entity;
  cb['*'] = emphasis;
  if (p.flags & EXTENSION_AUTOLINK) cb[':'] = autoLink;
  cb['<'] = leftAngle;
  cb['['] = link;
  cb['\\'] = escape;
  cb['_'] = emphasis;
  cb['`'] = codeSpan;
  if (p.flags & EXTENSION_STRIKETHROUGH) cb['~'] = emphasis;
  // nextTrigger looks only at kTriggerBytes.
  std::size_t handlers = 0;
  for (inlineParser f : cb) handlers += f != nullptr ? 1 : 0;
  for (char c : kTriggerBytes) handlers -= cb[static_cast<unsigned char>(c)] != nullptr ? 1 : 0;
  if (handlers != 0) throw std::logic_error("span trigger outside kTriggerBytes");
}

void parser::inlineSpans(Buffer& out, std::string_view data) {
  if (nesting >= maxNesting) return;
  nestingGuard guard(*this);

  std::size_t i = 0, end = nextTrigger(inlineCallback, data, 0);
  const std::size_t n = data.size();
  // Text without a byte that has a handler (a short paragraph, a table cell) is all plain: it
  // needs no memo.
  if (end >= n) {
    if (n > 0) r->NormalText(out, data);
    return;
  }

  spanFrame frame(data, tuning);
  spanFrame* outer = span;
  span = &frame;

  while (i < n) {
    end = nextTrigger(inlineCallback, data, end);
    r->NormalText(out, data.substr(i, end - i));
    if (end >= n) break;
    std::size_t consumed =
        inlineCallback[static_cast<unsigned char>(data[end])](*this, out, data, end);
    if (consumed == 0) {
      i = end;
      ++end;
    } else {
      end += consumed;
      i = end;
    }
  }
  span = outer;
}

static std::size_t emphasisIn(parser& p, Buffer& out, spanFrame& f, std::size_t offset) {
  const std::string_view data = f.data;
  std::string_view t = data.substr(offset);
  const std::size_t n = t.size();
  const char c = t[0];
  if (n <= 2) return 0;

  if (t[1] != c) {
    if (c == '~' || ascii::isspace(t[1])) return 0;
    std::size_t r = helperEmphasis(p, out, f, offset + 1, c);
    return r == 0 ? 0 : r + 1;
  }
  if (n == 3) return 0;
  if (t[2] != c) {
    if (ascii::isspace(t[2])) return 0;
    std::size_t r = helperDoubleEmphasis(p, out, f, offset + 2, c);
    return r == 0 ? 0 : r + 2;
  }
  if (n <= 4 || t[3] == c) return 0;
  if (c == '~' || ascii::isspace(t[3])) return 0;
  std::size_t r = helperTripleEmphasis(p, out, f, offset + 3, c);
  return r == 0 ? 0 : r + 3;
}

std::size_t emphasis(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  return withFrame(p, data, [&](spanFrame& f) { return emphasisIn(p, out, f, offset); });
}

static std::size_t codeSpanIn(parser& p, Buffer& out, spanFrame& f, std::size_t offset) {
  const std::string_view data = f.data;
  std::string_view t = data.substr(offset);
  const std::size_t nb = f.backtickRunEnd(offset) - offset;

  // A closing run of at least nb backticks; its first nb close the span.
  if (!f.codeSpanMayClose(offset + nb, nb)) return 0;
  std::size_t count = 0, end = nb;
  while (end < t.size() && count < nb) {
    count = t[end] == '`' ? count + 1 : 0;
    ++end;
  }
  if (count < nb) {
    f.codeSpanFailed(offset + nb);
    return 0;
  }

  std::size_t b = nb, e = end - nb;
  while (b < e && t[b] == ' ') ++b;
  while (e > b && t[e - 1] == ' ') --e;
  if (b < e) p.r->CodeSpan(out, t.substr(b, e - b));
  return end;
}

std::size_t codeSpan(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  return withFrame(p, data, [&](spanFrame& f) { return codeSpanIn(p, out, f, offset); });
}

std::size_t lineBreak(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  std::size_t keep = out.size();
  while (keep > 0 && out[keep - 1] == ' ') --keep;
  out.resize(keep);

  bool twoSpaces = offset >= 2 && data[offset - 1] == ' ' && data[offset - 2] == ' ';
  bool backslash =
      offset >= 1 && data[offset - 1] == '\\' && (p.flags & EXTENSION_BACKSLASH_LINE_BREAK) != 0;
  if ((p.flags & EXTENSION_HARD_LINE_BREAK) == 0 && !twoSpaces && !backslash) return 0;
  if (backslash && !out.empty()) out.pop_back();
  p.r->LineBreak(out);
  return 1;
}

std::size_t escape(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  if (offset + 1 >= data.size()) return 2;
  if (escapeChars.find(data[offset + 1]) == npos) return 0;
  p.r->NormalText(out, data.substr(offset + 1, 1));
  return 2;
}

std::size_t entity(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  std::size_t end = t.size() > 1 && t[1] == '#' ? 2 : 1;
  while (end < t.size() && ascii::isalnum(t[end])) ++end;
  if (end >= t.size() || t[end] != ';') return 0;
  ++end;
  p.r->Entity(out, t.substr(0, end));
  return end;
}

}  // namespace markdown::detail
