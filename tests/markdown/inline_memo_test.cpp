// The span walk's search memo must answer exactly what the plain scans answer. Random short
// texts over the bytes that matter are checked against straightforward walks, with queries in
// the order the handlers make them (mostly forward) and in random order.
#include "inline_memo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "span_fixture.h"

namespace markdown::detail {
namespace {

// These are the bytes the memo's searches react to, with 'a' and space as filler.
constexpr std::string_view alphabet = "[]()\\'\" `\n<>*a{}";

// Both distributions include their upper bound, so lengths run from 0 to 40 and every alphabet
// byte can be picked.
std::string randomText(std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> len(0, 40), pick(0, alphabet.size() - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

// A walk that steps over a backslash and the byte after it.
template <class Stop>
std::size_t walk(std::string_view d, std::size_t x, Stop stop) {
  // The walk returns the first stop byte at or after x that a backslash does not skip. A backslash
  // in the last byte sends x past the end, and the loop returns d.size(). Example: "\\)" from 0
  // jumps to 2 and returns 2.
  while (x < d.size()) {
    if (d[x] == '\\') {
      x += 2;
    } else if (stop(d[x])) {
      return x;
    } else {
      ++x;
    }
  }
  return d.size();
}

// A byte right after a backslash is skipped whatever precedes that backslash, and line ends are
// passed over without ending the scan. Example: "[a[b]]" at 0 reaches level 2 at index 2, 1 at
// index 4, and 0 at index 5, which is returned.
std::size_t plainCloseBracket(std::string_view d, std::size_t o) {
  int level = 1;
  for (std::size_t i = o + 1; i < d.size(); ++i) {
    if (d[i] == '\n' || d[i - 1] == '\\') continue;
    if (d[i] == '[') ++level;
    if (d[i] == ']' && --level == 0) return i;
  }
  return npos;
}

// The result is the first unescaped quote or the first ")" that closes no "(" opened after q.
// Example: "(b(c)d)" from 0 sets depth to 1 at index 2, back to 0 at index 4, and returns 6.
std::size_t plainDestination(std::string_view d, std::size_t q) {
  int depth = 0;
  std::size_t j = q + 1;
  while (j < d.size()) {
    char c = d[j];
    if (c == '\\') {
      j += 2;
      continue;
    }
    if (isQuote(c)) return j;
    if (c == ')') {
      if (depth <= 0) return j;
      --depth;
    }
    if (c == '(') ++depth;
    ++j;
  }
  return npos;
}

// The closer at z counts as 1. Going back along the same line, each closer adds one and each
// opener subtracts one, and the result is true once the count reaches zero. Example: "(a)b)" at
// z=4 counts 2 at the ")" and 1 at the "(", so it is false.
bool plainCloserHasOpener(std::string_view d, std::size_t z, char closer, char opener) {
  int count = 1;
  for (std::size_t i = z; i > 0 && count != 0; --i) {
    char b = d[i - 1];
    if (b == '\n') break;
    if (b == closer) ++count;
    if (b == opener) --count;
  }
  return count == 0;
}

// The fixed seed makes every failing text reproducible from its trace.
TEST(InlineMemoTest, MatchesPlainScans) {
  std::mt19937 rng(7);
  for (int iter = 0; iter < 3000; ++iter) {
    // Long unclosed runs make the walks give up early and build the pairing tables.
    std::string s = randomText(rng);
    if (iter % 3 == 1) s = std::string(300, '[') + s + randomText(rng);
    if (iter % 3 == 2) s = std::string(300, '(') + s + randomText(rng);
    const std::string_view d = s;
    SCOPED_TRACE(s);
    // This frame is queried at every position in increasing order, the way the handlers mostly
    // ask.
    spanFrame f(d);
    for (std::size_t o = 0; o < d.size(); ++o) {
      if (d[o] == '[') {
        ASSERT_EQ(f.closeBracket(o), plainCloseBracket(d, o)) << "bracket at " << o;
      }
      // The destination is checked only after an unescaped "(". The earlier of the next quote and
      // closeParen is taken, and d.size() is mapped to npos to compare with plainDestination.
      if (d[o] == '(' && (o == 0 || d[o - 1] != '\\')) {
        std::size_t stop = std::min(f.next(spanFrame::kUnescapedQuote, o + 1),
                                    std::min(f.closeParen(o), d.size()));
        std::size_t want = plainDestination(d, o);
        ASSERT_EQ(stop == d.size() ? npos : stop, want) << "destination after " << o;
      }
      // Escape-aware searches start only where the previous byte is not a backslash, just as
      // walk() starts at x without looking back.
      if (o == 0 || d[o - 1] != '\\') {
        ASSERT_EQ(f.next(spanFrame::kUnescapedCloseParen, o),
                  walk(d, o, [](char c) { return c == ')'; }));
        ASSERT_EQ(f.next(spanFrame::kUnescapedUrlStop, o),
                  walk(d, o, [](char c) { return c == '>' || isQuote(c) || ascii::isspace(c); }));
      }
      // Plain byte searches report d.size() when nothing is found, while lastLess and commentEnd
      // report npos.
      ASSERT_EQ(f.next(spanFrame::kStar, o), std::min(d.find('*', o), d.size()));
      ASSERT_EQ(f.next(spanFrame::kNotSpaceOrNewline, o),
                std::min(d.find_first_not_of(" \n", o), d.size()));
      // The expected value is the last "<" strictly before o.
      std::size_t lt = o == 0 ? npos : d.rfind('<', o - 1);
      ASSERT_EQ(f.lastLess(o), lt == std::string_view::npos ? npos : lt);
      std::size_t dash = d.find("-->", o);
      ASSERT_EQ(f.commentEnd(o), dash == std::string_view::npos ? npos : dash);
    }
    // Bare-URL closers, in increasing order as the handler meets them.
    spanFrame g(d);
    for (std::size_t z = 0; z < d.size(); ++z) {
      char c = d[z];
      if (c == ')' || c == ']' || c == '}') {
        char open = c == ')' ? '(' : c == ']' ? '[' : '{';
        ASSERT_EQ(g.closerHasOpener(z, c), plainCloserHasOpener(d, z, c, open)) << "at " << z;
      }
    }
    // Searches in random order.
    spanFrame h(d);
    // The range includes d.size(), so searches from the very end are covered too.
    std::uniform_int_distribution<std::size_t> at(0, d.size());
    for (int q = 0; q < 20; ++q) {
      std::size_t x = at(rng);
      ASSERT_EQ(h.next(spanFrame::kBacktick, x), std::min(d.find('`', x), d.size()));
      if (x == 0 || (x <= d.size() && d[x - 1] != '\\')) {
        ASSERT_EQ(h.next(spanFrame::kUnescapedQuote, x), walk(d, x, isQuote));
      }
    }
  }
}

// The strings are mostly backticks: kind 0, one time in four, gives 'x'. The expected length runs
// from the opening run of nb backticks through the first nb consecutive backticks after it, or 0
// if there are none. Example: "``x```" at 0 gives 5.
TEST(InlineMemoTest, CodeSpansMatchPlainSearch) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> len(0, 30), kind(0, 3);
  for (int iter = 0; iter < 10000; ++iter) {
    std::string s(static_cast<std::size_t>(len(rng)), 'x');
    for (char& c : s) c = kind(rng) == 0 ? 'x' : '`';
    SCOPED_TRACE(s);
    testing::SpanParser sp;
    spanFrame f(s);
    // The parser is pointed at this frame. The pointer is cleared before the frame is destroyed,
    // since f was declared after sp and goes first.
    sp.p.span = &f;
    Buffer out;
    for (std::size_t o = 0; o < s.size(); ++o) {
      if (s[o] != '`') continue;
      std::size_t nb = 0;
      while (o + nb < s.size() && s[o + nb] == '`') ++nb;
      std::size_t count = 0, end = o + nb;
      while (end < s.size() && count < nb) {
        count = s[end] == '`' ? count + 1 : 0;
        ++end;
      }
      std::size_t want = count < nb ? 0 : end - o;
      ASSERT_EQ(codeSpan(sp.p, out, s, o), want) << "at " << o;
    }
    sp.p.span = nullptr;
  }
}

// Whole spans rendered with every table built at once must come out exactly as rendered with
// none built at all.
TEST(InlineMemoTest, TablesDoNotChangeOutput) {
  constexpr std::string_view bytes = "**__~~``[]()\\!^<>\"' a\n:/h";
  // The pick range reaches bytes.size()+6, so each of the seven pieces can be picked.
  const std::string_view pieces[] = {"http://", "](", "**", "\\*", "`` ", "[^", "<a "};
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::size_t> len(0, 80), pick(0, bytes.size() + 6);
  for (int iter = 0; iter < 2000; ++iter) {
    std::string s;
    for (std::size_t k = len(rng); k > 0; --k) {
      std::size_t j = pick(rng);
      if (j < bytes.size()) {
        s += bytes[j];
      } else {
        s += pieces[j - bytes.size()];
      }
    }
    SCOPED_TRACE(s);
    // Even iterations run without footnotes and odd ones with them.
    const std::int64_t flags =
        iter % 2 == 0 ? EXTENSION_SET_LORIX : EXTENSION_SET_LORIX | EXTENSION_FOOTNOTES;
    // The two parsers differ only in spanTuning, and both define "a" so reference links resolve
    // the same way.
    testing::SpanParser eager(flags, {.shortWalk = 0, .longChain = 0});
    eager.define("a", "/a");
    testing::SpanRun withTables = eager.run(s);
    testing::SpanParser plain(flags, {.shortWalk = npos, .longChain = npos});
    plain.define("a", "/a");
    testing::SpanRun without = plain.run(s);
    // Both the buffer and the full call list must match.
    ASSERT_EQ(withTables.out, without.out);
    ASSERT_EQ(withTables.calls, without.calls);
  }
}

}  // namespace
}  // namespace markdown::detail
