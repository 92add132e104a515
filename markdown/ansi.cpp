// The terminal renderer's core, block, table and footnote output.
#include "markdown/ansi.h"

#include <utf8proc.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>

#include "ansi_internal.h"
#include "entities.h"
#include "parser.h"
#include "scan.h"
#include "text/ascii.h"
#include "text/caret.h"
#include "text/utf8.h"

namespace markdown {
namespace {

constexpr std::string_view kReturnLinkContents = "<sup>[return]</sup>";
constexpr std::string_view kRuleChar = "\xE2\x8E\xAF";     // ⎯
constexpr std::string_view kQuoteBar = "\xE2\x8E\xB8";     // ⎸
constexpr std::string_view kBullet = " \xE2\x80\xA2";      // " •"
constexpr std::string_view kUnchecked = " \xE2\x98\x90";   // " ☐"
constexpr std::string_view kChecked = " \xE2\x9C\x94";     // " ✔"
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A rule is as wide as the terminal, but never wider than this: a width of -1 taken as
// unsigned must not ask for exabytes.
constexpr std::uint64_t kMaxRuleWidth = 1024;

using text::decodeUtf8;

// The style table: one row per element, in AnsiStyle's order, each a sequence AnsiColor writes.
constexpr bool isColorSequence(std::string_view seq) {
  if (seq.size() < 6 || seq[0] != '\x1b' || seq[1] != '[' || seq[3] != ';' || seq.back() != 'm') {
    return false;
  }
  if (seq[2] != '0' && seq[2] != '1' && seq[2] != '9') return false;
  for (char c : seq.substr(4, seq.size() - 5)) {
    if (!text::isAsciiDigit(c)) return false;
  }
  return true;
}
constexpr bool wellFormedStyles() {
  for (std::size_t i = 0; i < ANSI_STYLES.size(); ++i) {
    if (static_cast<std::size_t>(ANSI_STYLES[i].style) != i) return false;
    if (!isColorSequence(ANSI_STYLES[i].sequence)) return false;
  }
  return true;
}
static_assert(wellFormedStyles());

// Length of the style sequence of ANSI_STYLES that starts at s[i] (an ESC), or 0.
std::size_t styleSequenceAt(std::string_view s, std::size_t i) {
  std::string_view rest = s.substr(i);
  for (const AnsiStyleSequence& row : ANSI_STYLES) {
    if (rest.starts_with(row.sequence)) return row.sequence.size();
  }
  return 0;
}

AnsiRendererParameters withDefaults(AnsiRendererParameters p) {
  if (p.FootnoteReturnLinkContents.empty()) p.FootnoteReturnLinkContents = kReturnLinkContents;
  return p;
}

}  // namespace

namespace detail {

void doubleSpace(Buffer& out) {
  if (!out.empty()) out += '\n';
}

bool isWhiteSpace(char32_t cp) {
  if (cp < 0x80) return text::isAsciiSpace(static_cast<char>(cp));
  if (cp == 0x85) return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

void appendSourceDecoded(Buffer& out, std::string_view text) {
  // One byte (text between two span triggers) costs less as a push_back than as an append.
  if (text.size() == 1 && text[0] != '\x1b' && text[0] != '&') {
    out.push_back(text[0]);
    return;
  }
  // Most text holds neither: one search for both, and a copy.
  std::size_t done = findEither(text, 0, '\x1b', '&');
  if (done == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.append(text, 0, done);
  text.remove_prefix(done);
  done = 0;
  // A reference never spans an ESC, so decoding the runs between ESCs decodes the whole.
  for (std::size_t esc; (esc = text.find('\x1b', done)) != std::string_view::npos; done = esc + 1) {
    appendDecoded(out, text.substr(done, esc - done));
    out += "^[";
  }
  appendDecoded(out, text.substr(done));
}

void filterControls(Buffer& out, bool keepStyles) {
  const std::string_view s = out;
  // Most documents need nothing: find the first character to change, stepping over styles.
  std::size_t first = 0;
  for (;;) {
    first = text::findCaret(s, first, true);
    if (first == std::string_view::npos) return;
    std::size_t own = s[first] == '\x1b' ? styleSequenceAt(s, first) : 0;
    if (own == 0 || !keepStyles) break;
    first += own;
  }
  Buffer filtered;
  filtered.reserve(s.size() + 16);
  filtered.append(s, 0, first);
  std::size_t i = first;
  while (i < s.size()) {
    // Up to the next ESC that begins a style, everything goes through caret notation.
    std::size_t e = i;
    std::size_t own = 0;
    while ((e = s.find('\x1b', e)) != std::string_view::npos) {
      own = styleSequenceAt(s, e);
      if (own != 0) break;
      ++e;
    }
    if (e == std::string_view::npos) e = s.size();
    text::appendCaret(filtered, s.substr(i, e - i), true);
    if (keepStyles) filtered.append(s, e, own);
    i = e + own;
  }
  out.swap(filtered);
}

}  // namespace detail

namespace {

// Whether `text` points into the storage of `out`.
bool inside(const Buffer& out, std::string_view text) {
  std::less_equal<const char*> le;
  return le(out.data(), text.data()) && le(text.data(), out.data() + out.capacity());
}

}  // namespace

using detail::appendDecoded;
using detail::appendSourceDecoded;
using detail::doubleSpace;

void AnsiColor(Buffer& out, char n, std::string_view c) {
  out += '\x1b';
  out += '[';
  out += n;
  out += ';';
  out += c;
  out += 'm';
}

namespace {

// The first byte at or after `i` that ends a run of ASCII word bytes: white space or a byte
// from 0x80 up.
std::size_t asciiWordEnd(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
  // Bytes below 0x21 and, as signed chars, from 0x80 up are candidates; of those below 0x21
  // only white space ends the run.
  const __m128i limit = _mm_set1_epi8(0x21);
  while (s.size() - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, limit)));
    if (stop == 0) {
      i += 16;
      continue;
    }
    const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(stop));
    if (static_cast<unsigned char>(s[k]) >= 0x80 || text::isAsciiSpace(s[k])) return k;
    i = k + 1;
  }
#endif
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80 && !text::isAsciiSpace(s[i])) ++i;
  return i;
}

#if defined(__SSE2__)
// Bytes from '\t' to '\r', the ASCII spaces other than ' '. Bytes from 0x80 up are negative as
// signed chars, so they fall outside.
[[gnu::always_inline]] inline __m128i otherSpaces(__m128i v) {
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(8)), _mm_cmplt_epi8(v, _mm_set1_epi8(14)));
}
#endif

// The first byte in [from, to) from '\t' to '\r' (the ASCII spaces other than ' '), or `to`.
std::size_t nextOtherSpace(std::string_view s, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__SSE2__)
  while (to - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const unsigned others = static_cast<unsigned>(_mm_movemask_epi8(otherSpaces(v)));
    if (others != 0) return i + static_cast<std::size_t>(__builtin_ctz(others));
    i += 16;
  }
#endif
  while (i < to && (s[i] < '\t' || s[i] > '\r')) ++i;
  return i;
}

// Where a line of plain words may break: the last ASCII space in [from, to) such that the bytes
// from `from` (a word byte) up to it are ASCII words separated by single spaces, or npos.
std::size_t lastPlainBreak(std::string_view s, std::size_t from, std::size_t to) {
  std::size_t last = std::string_view::npos;
  std::size_t i = from;
  bool afterSpace = false;  // s[i - 1] is a space
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  while (to - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    const unsigned spaces = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, space), otherSpaces(v))));
    // A run stops at its first non-ASCII byte or at the second of two adjacent spaces.
    const unsigned stops = high | (spaces & ((spaces << 1) | (afterSpace ? 1u : 0u)));
    const unsigned valid = stops == 0 ? 0xFFFFu : (1u << __builtin_ctz(stops)) - 1;
    if (const unsigned usable = spaces & valid; usable != 0) {
      last = i + 31 - static_cast<std::size_t>(__builtin_clz(usable));
    }
    if (stops != 0) return last;
    afterSpace = (spaces & 0x8000u) != 0;
    i += 16;
  }
#endif
  for (; i < to; ++i) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) >= 0x80) break;
    const bool isSpace = text::isAsciiSpace(c);
    if (isSpace) {
      if (afterSpace) break;
      last = i;
    }
    afterSpace = isSpace;
  }
  return last;
}

// The word wrapper behind BreakLines, streaming its lines into `sink`: open() before the first
// word of a line, append() for its bytes (" " and a word), close() for a line ended by "\n"
// and finish() for the last line, which has none. No line buffer, so no allocation per line.
// Where the words that fit on the line are plain ASCII with single spaces between them, they
// are taken in one step (LinesAtOnce); otherwise, and always without it, word by word.
template <bool LinesAtOnce = true, class Sink>
void wrapWords(std::string_view s, std::uint64_t width, Sink& sink) {
  // The word being read is the slice [wordStart, wordStart + wordSize) of `s`: its bytes come
  // from `s` in order. Only a byte that starts no valid sequence breaks that (its replacement
  // character takes three bytes), and such a word is copied to `patched` from there on.
  std::size_t wordStart = 0;
  std::size_t wordSize = 0;
  std::string patched;
  bool isPatched = false;
  std::uint64_t current = 0;
  bool lineOpen = false;
  // Bytes of `s` handed to the sink are held back as the slice [pendStart, pendEnd), which
  // grows while " word" follows " word" in `s` itself, and go out in one append.
  std::size_t pendStart = 0;
  std::size_t pendEnd = 0;
  auto flushPending = [&] {
    if (pendEnd != pendStart) sink.append(s.substr(pendStart, pendEnd - pendStart));
    pendStart = pendEnd;
  };
  auto appendSlice = [&](std::size_t from, std::size_t to) __attribute__((always_inline)) {
    if (pendEnd != from) {
      flushPending();
      pendStart = from;
    }
    pendEnd = to;
  };
  auto flushWord = [&] __attribute__((always_inline)) {
    if (!lineOpen) {
      flushPending();
      sink.open();
      lineOpen = true;
    }
    current += wordSize + 1;
    if (isPatched) {
      flushPending();
      sink.append(" ");
      sink.append(patched);
      patched.clear();
      isPatched = false;
    } else if (wordStart > 0 && s[wordStart - 1] == ' ') {
      appendSlice(wordStart - 1, wordStart + wordSize);
    } else {
      flushPending();
      sink.append(" ");
      appendSlice(wordStart, wordStart + wordSize);
    }
    wordSize = 0;
  };
  auto closeLine = [&] {
    flushPending();
    sink.close();
    lineOpen = false;
    current = 0;
  };
  // Adds the bytes [i, j) of `s` to the word.
  auto extend = [&](std::size_t i, std::size_t j) __attribute__((always_inline)) {
    if (isPatched) {
      patched.append(s, i, j - i);
    } else if (wordSize == 0) {
      wordStart = i;
    }
    wordSize += j - i;
  };
  // A line is closed only while a word is read; the word moves whole to the next line.
  auto overflow = [&] {
    if (current + wordSize > width && wordSize < width) closeLine();
  };
  // overflow() after each byte of a run of the word from size w0 on, in one step: the line can
  // close only at the first length that passes the width, and never again in this word.
  auto overflowRun = [&](std::size_t w0) __attribute__((always_inline)) {
    std::uint64_t first = w0 + 1;
    if (current <= width) {
      const std::uint64_t room = width - current;
      if (room == std::numeric_limits<std::uint64_t>::max()) return;
      first = std::max<std::uint64_t>(first, room + 1);
    }
    if (first <= wordSize && first < width) closeLine();
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char ch = s[i];
    if (static_cast<unsigned char>(ch) < 0x80) {  // ASCII: most of a README
      if (text::isAsciiSpace(ch)) {
        ++i;
        if (wordSize != 0) flushWord();
        continue;
      }
      if (LinesAtOnce && wordSize == 0 && current <= width) {
        // Word by word, a word fits while it ends within `width - current` bytes of i: with
        // one separator between words, that holds for every word before the last separator
        // in reach, and the words up to it go out as one slice.
        const std::uint64_t room = width - current;
        const std::size_t to =
            room < s.size() - i ? i + static_cast<std::size_t>(room) + 1 : s.size();
        if (const std::size_t brk = lastPlainBreak(s, i, to); brk != std::string_view::npos) {
          if (!lineOpen) {
            flushPending();
            sink.open();
            lineOpen = true;
          }
          if (i > 0 && s[i - 1] == ' ') {
            appendSlice(i - 1, i);
          } else {
            flushPending();
            sink.append(" ");
            pendStart = pendEnd = i;
          }
          // Separators other than a space are written as one.
          for (std::size_t k = i; (k = nextOtherSpace(s, k, brk)) < brk; ++k) {
            appendSlice(pendEnd, k);
            flushPending();
            sink.append(" ");
            pendStart = pendEnd = k + 1;
          }
          appendSlice(pendEnd, brk);
          current += brk - i + 1;
          i = brk + 1;
          continue;
        }
      }
      const std::size_t j = asciiWordEnd(s, i + 1);
      const std::size_t w0 = wordSize;
      extend(i, j);
      i = j;
      overflowRun(w0);
      continue;
    }
    char32_t cp = 0;
    std::size_t n = decodeUtf8(s, i, cp);
    if (n != 0 && detail::isWhiteSpace(cp)) {
      if (wordSize != 0) flushWord();
      i += n;
      continue;
    }
    if (n == 0) {
      if (!isPatched) {
        patched.assign(s, wordStart, wordSize);
        isPatched = true;
      }
      patched += kReplacement;
      wordSize += kReplacement.size();
      n = 1;
    } else {
      extend(i, i + n);
    }
    i += n;
    overflow();
  }
  if (wordSize != 0) flushWord();
  flushPending();
  if (lineOpen) sink.finish();
}

template <bool LinesAtOnce>
std::vector<std::string> breakLines(std::string_view s, std::uint64_t width) {
  struct Lines {
    std::vector<std::string> result;
    std::size_t room;
    void open() {
      result.emplace_back();
      result.back().reserve(room);
    }
    void append(std::string_view b) { result.back() += b; }
    void close() { result.back() += '\n'; }
    void finish() {}
  };
  // Room for a full line, but never more than the text: the width may be absurd (-1 unsigned).
  Lines lines{{}, width < s.size() ? static_cast<std::size_t>(width) + 1 : s.size() + 1};
  lines.result.reserve(4);
  wrapWords<LinesAtOnce>(s, width, lines);
  return std::move(lines.result);
}

}  // namespace

std::vector<std::string> BreakLines(std::string_view s, std::uint64_t width) {
  return breakLines<true>(s, width);
}

std::vector<std::string> detail::breakLinesWordByWord(std::string_view s, std::uint64_t width) {
  return breakLines<false>(s, width);
}

Ansi::Ansi(std::uint64_t width_, std::int64_t flags_, AnsiRendererParameters parameters_)
    : width(width_),
      flags(flags_),
      parameters(withDefaults(std::move(parameters_))),
      toc(std::make_shared<Buffer>()),
      smartypants(detail::makeSmartypantsTable(flags_)) {}

Ansi::~Ansi() = default;

std::unique_ptr<Renderer> AnsiRendererWithParameters(std::int64_t width, std::int64_t flags,
                                                     AnsiRendererParameters renderParameters) {
  return std::make_unique<Ansi>(static_cast<std::uint64_t>(width), flags,
                                std::move(renderParameters));
}

std::unique_ptr<Renderer> AnsiRenderer(std::int64_t width, std::int64_t flags) {
  return AnsiRendererWithParameters(width, flags, {});
}

std::int64_t Ansi::GetFlags() { return flags; }

namespace {

// The text to wrap into `out`: `text` itself when it holds no '&' (no reference to decode)
// and does not lie in `out` (which the wrapping may move), else its decoded copy in `decoded`.
std::string_view textToWrap(const Buffer& out, std::string_view text, Buffer& decoded) {
  if (std::memchr(text.data(), '&', text.size()) == nullptr && !inside(out, text)) return text;
  decoded.reserve(text.size());
  appendDecoded(decoded, text);
  return decoded;
}

}  // namespace

void Ansi::WriteWrapped(Buffer& out, std::string_view text, std::uint64_t indent) const {
  Buffer decoded;
  text = textToWrap(out, text, decoded);
  // The lines of BreakLines(text, width - indent), each after the first behind two spaces.
  struct Sink {
    Buffer& out;
    bool first = true;
    void open() {
      if (!first) out += "  ";
      first = false;
    }
    void append(std::string_view b) { out += b; }
    void close() { out += '\n'; }
    void finish() {}
  } sink{out};
  wrapWords(text, width - indent, sink);
}

// ---- Core ----

void Ansi::writeStyle(Buffer& out, AnsiStyle style) { out += AnsiStyleSequenceOf(style); }

void Ansi::writeStyled(Buffer& out, AnsiStyle style, std::string_view text) {
  writeStyle(out, style);
  appendDecoded(out, text);
  writeStyle(out, AnsiStyle::Reset);
}

void Ansi::NormalText(Buffer& out, std::string_view text) {
  if (text.empty()) return;
  if (flags & ANSI_USE_SMARTYPANTS) {
    Smartypants(out, text);
  } else {
    appendSourceDecoded(out, text);
  }
}

void Ansi::Entity(Buffer& out, std::string_view entity) { appendSourceDecoded(out, entity); }

void Ansi::DocumentHeader(Buffer&) {}

// Styles are written while rendering even without colour, so that wrapping counts them as it
// does with colour; the final filter leaves them out.
void Ansi::DocumentFooter(Buffer& out) {
  detail::filterControls(out, (flags & ANSI_NO_COLOR) == 0);
}

// ---- Blocks ----

void Ansi::Header(Buffer& out, TextCallback text, std::int64_t, std::string_view) {
  const std::size_t mark = out.size();
  doubleSpace(out);
  writeStyle(out, AnsiStyle::Header);
  if (!text()) {
    out.resize(mark);
    return;
  }
  writeStyle(out, AnsiStyle::Reset);
}

void Ansi::Paragraph(Buffer& out, TextCallback text) {
  const std::size_t mark = out.size();
  doubleSpace(out);
  if (!text()) {
    out.resize(mark);
    return;
  }
  out += '\n';
}

void Ansi::HRule(Buffer& out) {
  doubleSpace(out);
  // The widest rule, made once; a rule is a prefix of it.
  static const std::string kWidestRule = [] {
    std::string r;
    for (std::uint64_t i = 0; i < kMaxRuleWidth; ++i) r += kRuleChar;
    return r;
  }();
  out.append(kWidestRule, 0, std::min(width, kMaxRuleWidth) * kRuleChar.size());
}

void Ansi::BlockCode(Buffer& out, std::string_view text, std::string_view) {
  doubleSpace(out);
  appendSourceDecoded(out, text);
}

void Ansi::BlockQuote(Buffer& out, std::string_view text) {
  doubleSpace(out);
  Buffer decoded;
  text = textToWrap(out, text, decoded);
  // The lines of BreakLines(text, width - 2), each behind the bar.
  struct Sink {
    Buffer& out;
    void open() { out += kQuoteBar; }
    void append(std::string_view b) { out += b; }
    void close() { out += '\n'; }
    void finish() {}
  } sink{out};
  out.reserve(out.size() + text.size() + text.size() / 8 + 8);
  wrapWords(text, width - 2, sink);
  out += '\n';
}

void Ansi::BlockHtml(Buffer& out, std::string_view text) {
  if (flags & ANSI_SKIP_HTML) return;
  doubleSpace(out);
  appendSourceDecoded(out, text);
  out += '\n';
}

void Ansi::List(Buffer& out, TextCallback text, std::int64_t) {
  const std::size_t mark = out.size();
  doubleSpace(out);
  if (!text()) out.resize(mark);
}

void Ansi::ListItem(Buffer& out, std::string_view text, std::int64_t itemFlags) {
  doubleSpace(out);
  std::uint64_t indent = 3;
  if (itemFlags & LIST_TYPE_TERM) {
    writeStyle(out, AnsiStyle::DefinitionTerm);
  } else if (itemFlags & LIST_TYPE_DEFINITION) {
    out += "    ";
    indent = 4;
  }
  if (text.starts_with("[ ] ")) {
    out += kUnchecked;
    text.remove_prefix(3);
  } else if (text.starts_with("[x] ") || text.starts_with("[X] ")) {
    out += kChecked;
    text.remove_prefix(3);
  } else {
    out += kBullet;
  }
  WriteWrapped(out, text, indent);
  if (itemFlags & LIST_TYPE_TERM) writeStyle(out, AnsiStyle::Reset);
}

void Ansi::TitleBlock(Buffer& out, std::string_view text) {
  if (text.starts_with("% ")) text.remove_prefix(2);
  writeStyle(out, AnsiStyle::Header);
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find("\n% ", pos)) != std::string_view::npos; pos = hit + 3) {
    text::appendEscShown(out, text.substr(pos, hit - pos));
    out += '\n';
  }
  text::appendEscShown(out, text.substr(pos));
  writeStyle(out, AnsiStyle::Reset);
}

// ---- Tables and footnotes ----

namespace {

void writeCell(Buffer& out, std::string_view tag, std::string_view text, std::int64_t align) {
  doubleSpace(out);
  out += '<';
  out += tag;
  switch (align) {
    case TABLE_ALIGNMENT_LEFT:
      out += " align=\"left\"";
      break;
    case TABLE_ALIGNMENT_RIGHT:
      out += " align=\"right\"";
      break;
    case TABLE_ALIGNMENT_CENTER:
      out += " align=\"center\"";
      break;
    default:
      break;
  }
  out += '>';
  out += text;
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace

void Ansi::TableHeaderCell(Buffer& out, std::string_view text, std::int64_t align) {
  writeCell(out, "th", text, align);
}

void Ansi::TableCell(Buffer& out, std::string_view text, std::int64_t align) {
  writeCell(out, "td", text, align);
}

void Ansi::TableRow(Buffer& out, std::string_view text) {
  doubleSpace(out);
  out += "<tr>\n";
  out += text;
  out += "\n</tr>\n";
}

void Ansi::Table(Buffer& out, std::string_view header, std::string_view body,
                 std::span<const std::int64_t>) {
  doubleSpace(out);
  out += "<table>\n<thead>\n";
  out += header;
  out += "</thead>\n\n<tbody>\n";
  out += body;
  out += "</tbody>\n</table>\n";
}

// The rows go straight into `out`. Each row starts with doubleSpace, which in a body buffer of
// its own leaves out the first row's line feed: here the line feed after "<tbody>" is that
// first row's, and is written only when no row came.
void Ansi::StreamedTable(Buffer& out, std::string_view header, TableBodyCallback body,
                         std::span<const std::int64_t>) {
  doubleSpace(out);
  out += "<table>\n<thead>\n";
  out += header;
  out += "</thead>\n\n<tbody>";
  const std::size_t rows = out.size();
  body(out);
  if (out.size() == rows) out += '\n';
  out += "</tbody>\n</table>\n";
}

void Ansi::Footnotes(Buffer& out, TextCallback text) {
  for (int i = 0; i < 8; ++i) out += kRuleChar;
  out += '\n';
  List(out, text, LIST_TYPE_ORDERED);
}

void Ansi::FootnoteItem(Buffer& out, std::string_view name, std::string_view text,
                        std::int64_t itemFlags) {
  if (itemFlags & (LIST_ITEM_CONTAINS_BLOCK | LIST_ITEM_BEGINNING_OF_LIST)) doubleSpace(out);
  text::appendEscShown(out, parameters.FootnoteAnchorPrefix);
  writeStyle(out, AnsiStyle::FootnoteItem);
  appendDecoded(out, detail::slugify(name));  // letters, digits and "-" only
  appendDecoded(out, text);
  writeStyle(out, AnsiStyle::Reset);
}

}  // namespace markdown
