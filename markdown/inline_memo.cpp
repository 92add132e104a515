// Search memo of one span walk (see inline_memo.h).
#include "inline_memo.h"

#include <algorithm>
#include <cstring>

#include "inline_patterns.h"

namespace markdown::detail {

namespace {

constexpr bool stopsAt(spanFrame::kind k, char c) {
  switch (k) {
    case spanFrame::kNotSpaceOrNewline:
      return c != ' ' && c != '\n';
    case spanFrame::kNotIsspace:
      return !ascii::isspace(c);
    case spanFrame::kEndOfLink:
      return ascii::isspace(c) || c == '<';
    case spanFrame::kUnescapedUrlStop:
      return c == '>' || isQuote(c) || ascii::isspace(c);
    case spanFrame::kUnescapedQuote:
      return isQuote(c);
    case spanFrame::kUnescapedCloseParen:
      return c == ')';
    default:
      return false;
  }
}

// One 256-entry table per kind of class search, so the scan costs one load per byte.
using byteSet = std::array<bool, 256>;
constexpr std::array<byteSet, spanFrame::kKinds> stopTables = [] {
  std::array<byteSet, spanFrame::kKinds> t{};
  for (int k = 0; k < spanFrame::kKinds; ++k) {
    for (int b = 0; b < 256; ++b) {
      t[static_cast<std::size_t>(k)][static_cast<std::size_t>(b)] =
          stopsAt(static_cast<spanFrame::kind>(k), static_cast<char>(b));
    }
  }
  return t;
}();

constexpr char byteOf(spanFrame::kind k) {
  switch (k) {
    case spanFrame::kStar:
      return '*';
    case spanFrame::kUnderscore:
      return '_';
    case spanFrame::kTilde:
      return '~';
    case spanFrame::kBacktick:
      return '`';
    case spanFrame::kOpenBracket:
      return '[';
    case spanFrame::kCloseBracket:
      return ']';
    case spanFrame::kOpenParen:
      return '(';
    case spanFrame::kGreater:
      return '>';
    case spanFrame::kNewline:
      return '\n';
    default:
      return 0;
  }
}

constexpr bool unescapedKind(spanFrame::kind k) {
  return k == spanFrame::kUnescapedUrlStop || k == spanFrame::kUnescapedQuote ||
         k == spanFrame::kUnescapedCloseParen;
}

}  // namespace

std::size_t spanFrame::scan(kind k, std::size_t from, std::size_t to) const {
  if (from >= to) return to;
  if (char b = byteOf(k); b != 0) {
    const void* hit = std::memchr(data.data() + from, b, to - from);
    return hit == nullptr ? to
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
  }
  if (unescapedKind(k)) {
    const byteSet& stop = stopTables[k];
    std::size_t i = from;
    while (i < to) {
      const unsigned char b = static_cast<unsigned char>(data[i]);
      if (b == '\\') {
        i += 2;
      } else if (stop[b]) {
        return i;
      } else {
        ++i;
      }
    }
    return to;
  }
  const byteSet& stop = stopTables[k];
  for (std::size_t i = from; i < to; ++i) {
    if (stop[static_cast<unsigned char>(data[i])]) return i;
  }
  return to;
}

std::size_t spanFrame::next(kind k, std::size_t x) {
  const std::size_t n = data.size();
  if (x >= n) return n;
  cache& c = caches_[k];
  std::size_t r;
  if (c.from != npos && c.from <= x && x <= c.at) {
    return c.at;
  } else if (c.from != npos && x < c.from) {
    // Nothing in [x, from) means the remembered answer holds for x too. A walk from x lands
    // on `from` because `from` does not follow a backslash.
    r = scan(k, x, c.from);
    if (r == c.from) r = c.at;
  } else {
    r = scan(k, x, n);
  }
  // A walk that steps over a final backslash runs past the end.
  if (r > n) r = n;
  c = {x, r};
  return r;
}

namespace {

constexpr std::size_t kUnknown = npos - 1;

// The bracket walk of a link: level 1 from the byte after `open`; a byte after a backslash and
// a line end are passed over.
std::size_t walkBracket(std::string_view d, std::size_t open, std::size_t limit) {
  std::size_t level = 1;
  const std::size_t stop = d.size() - open - 1 > limit ? open + 1 + limit : d.size();
  for (std::size_t i = open + 1; i < stop; ++i) {
    char b = d[i];
    if ((b != '[' && b != ']') || d[i - 1] == '\\') continue;
    if (b == '[') {
      ++level;
    } else if (--level == 0) {
      return i;
    }
  }
  return stop == d.size() ? npos : kUnknown;
}

// The destination walk's parentheses: depth 0 after `open`; a backslash skips the next byte.
std::size_t walkParen(std::string_view d, std::size_t open, std::size_t limit) {
  std::size_t depth = 0;
  const std::size_t stop = d.size() - open - 1 > limit ? open + 1 + limit : d.size();
  std::size_t i = open + 1;
  for (; i < stop; ++i) {
    char b = d[i];
    if (b == '\\') {
      ++i;
    } else if (b == '(') {
      ++depth;
    } else if (b == ')') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return i >= d.size() ? npos : kUnknown;
}

}  // namespace

// One pass pairs every "[" with its "]". A "[" or "]" right after a backslash is no bracket for
// a walk that passes over it; a walk that starts on such a "[" ends where the innermost open
// bracket around it closes (or, with none open, at the first unpaired "]").
void spanFrame::buildBrackets() {
  brackets_.built = true;
  std::vector<opener>& list = brackets_.list;
  list.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '[')));
  std::vector<pos32> open;
  std::vector<pos32> pending;  // escaped "[" with nothing open around them
  for (std::size_t y = 0; y < data.size(); ++y) {
    char b = data[y];
    if (b != '[' && b != ']') continue;
    bool escaped = y > 0 && data[y - 1] == '\\';
    const pos32 at = static_cast<pos32>(y);
    if (b == '[') {
      const pos32 idx = static_cast<pos32>(list.size());
      if (!escaped) {
        list.push_back({at, kNone, kNone});
        open.push_back(idx);
      } else if (open.empty()) {
        list.push_back({at, kNone, kNone});
        pending.push_back(idx);
      } else {
        list.push_back({at, kNone, open.back()});
      }
    } else if (!escaped) {
      if (!open.empty()) {
        list[open.back()].close = at;
        open.pop_back();
      } else {
        for (pos32 idx : pending) list[idx].close = at;
        pending.clear();
      }
    }
  }
}

// Parentheses escaped as a walk that steps over a backslash and its next byte sees them.
void spanFrame::buildParens() {
  parens_.built = true;
  std::vector<opener>& list = parens_.list;
  list.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '(')));
  std::vector<pos32> open;
  std::size_t backslashes = 0;
  for (std::size_t y = 0; y < data.size(); ++y) {
    char b = data[y];
    bool escaped = backslashes % 2 == 1;
    backslashes = b == '\\' ? backslashes + 1 : 0;
    if (escaped) continue;
    if (b == '(') {
      open.push_back(static_cast<pos32>(list.size()));
      list.push_back({static_cast<pos32>(y), kNone, kNone});
    } else if (b == ')' && !open.empty()) {
      list[open.back()].close = static_cast<pos32>(y);
      open.pop_back();
    }
  }
}

std::size_t spanFrame::closeOf(pairing& table, std::size_t pos) {
  const std::vector<opener>& list = table.list;
  std::size_t i = table.cursor;
  if (i + 1 < list.size() && list[i + 1].pos == pos) {
    ++i;  // the opener after the last one asked for: a walk stepping through them
  } else {
    if (i >= list.size() || list[i].pos > pos) i = 0;
    // Forward from the last lookup; a jump far ahead falls back to a binary search.
    std::size_t steps = 0;
    while (i < list.size() && list[i].pos < pos && steps < 16) {
      ++i;
      ++steps;
    }
    if (i < list.size() && list[i].pos < pos) {
      i = static_cast<std::size_t>(
          std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(i), list.end(), pos,
                           [](const opener& o, std::size_t p) { return o.pos < p; }) -
          list.begin());
    }
  }
  table.cursor = i;
  if (i >= list.size() || list[i].pos != pos) return npos;
  pos32 close = list[i].alias != kNone ? list[list[i].alias].close : list[i].close;
  return close == kNone ? npos : close;
}

std::size_t spanFrame::closeBracket(std::size_t open) {
  if (data.size() >= kNone) return walkBracket(data, open, npos);
  if (!brackets_.built) {
    std::size_t r = walkBracket(data, open, tuning_.shortWalk);
    if (r != kUnknown) return r;
    buildBrackets();
  }
  return closeOf(brackets_, open);
}

std::size_t spanFrame::closeParen(std::size_t open) {
  if (data.size() >= kNone) return walkParen(data, open, npos);
  if (!parens_.built) {
    std::size_t r = walkParen(data, open, tuning_.shortWalk);
    if (r != kUnknown) return r;
    buildParens();
  }
  return closeOf(parens_, open);
}

std::size_t spanFrame::commentEnd(std::size_t x) {
  cache& c = comment_;
  if (c.from != npos && c.from <= x && (c.at == npos || x <= c.at)) return c.at;
  std::size_t r = data.find("-->", x);
  c = {x, r};
  return r;
}

std::size_t spanFrame::lastLess(std::size_t x) {
  cache& c = less_;
  std::size_t floor = 0, fallback = npos;
  if (c.from != npos && c.from <= x) {
    floor = c.from;
    fallback = c.at;
  }
  std::size_t r = fallback;
  for (std::size_t i = x; i > floor; --i) {
    if (data[i - 1] == '<') {
      r = i - 1;
      break;
    }
  }
  c = {x, r};
  return r;
}

std::size_t spanFrame::anchorAt(std::size_t start) {
  if (start != anchorStart_) {
    anchorStart_ = start;
    anchorLen_ = anchorMatch(data.substr(start));
  }
  return anchorLen_;
}

bool spanFrame::closerHasOpener(std::size_t z, char closer) {
  const int t = closer == ')' ? 0 : closer == ']' ? 1 : 2;
  if (z < closerPos_) {
    // A walk asks in increasing order; any other order starts again at z's line.
    std::size_t lineStart = z;
    while (lineStart > 0 && data[lineStart - 1] != '\n') --lineStart;
    closerPos_ = lineStart;
    balance_ = {};
    closerLineEmpty_ = true;
  }
  static constexpr char opens[3] = {'(', '[', '{'};
  static constexpr char closes[3] = {')', ']', '}'};
  for (; closerPos_ < z; ++closerPos_) {
    char b = data[closerPos_];
    for (int k = 0; k < 3; ++k) {
      if (closerLineEmpty_ || balance_[k] < minBalance_[k]) minBalance_[k] = balance_[k];
    }
    closerLineEmpty_ = false;
    if (b == '\n') {
      balance_ = {};
      closerLineEmpty_ = true;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      if (b == opens[k]) ++balance_[k];
      if (b == closes[k]) --balance_[k];
    }
  }
  // The walk back from z reaches a count of 0 exactly when some earlier position on the line
  // has a balance one below z's.
  return !closerLineEmpty_ && minBalance_[t] < balance_[t];
}

bool spanFrame::codeSpanMayClose(std::size_t e, std::size_t nb) const {
  if (codeFailFrom_ == npos || e < codeFailFrom_) return true;
  return nb < lastRun_.size() && lastRun_[nb] != npos && lastRun_[nb] >= e;
}

std::size_t spanFrame::backtickRunEnd(std::size_t x) {
  if (runStart_ == npos || x < runStart_ || x >= runEnd_) {
    runStart_ = x;
    runEnd_ = x;
    while (runEnd_ < data.size() && data[runEnd_] == '`') ++runEnd_;
  }
  return runEnd_;
}

void spanFrame::codeSpanFailed(std::size_t e) {
  codeFailFrom_ = e;
  lastRun_.assign(1, npos);
  std::size_t i = e;
  while (i < data.size()) {
    if (data[i] != '`') {
      ++i;
      continue;
    }
    std::size_t s = i;
    while (i < data.size() && data[i] == '`') ++i;
    std::size_t len = i - s;
    if (lastRun_.size() <= len) lastRun_.resize(len + 1, npos);
    for (std::size_t l = 1; l <= len; ++l) lastRun_[l] = s;
  }
}

void spanFrame::chainStep(int c, std::size_t x, std::size_t steps) {
  chainMemo& m = chains_[c];
  if (m.outcome.empty()) {
    if (steps < tuning_.longChain || data.size() >= kNone - 2) return;
    m.outcome.assign(data.size() + 1, 0);
  }
  m.passed.push_back(static_cast<std::uint32_t>(x));
}

void spanFrame::chainEnd(int c, std::size_t result) {
  chainMemo& m = chains_[c];
  if (m.passed.empty()) return;
  const std::uint32_t v = result == kChainNone ? 1 : static_cast<std::uint32_t>(result + 2);
  for (std::uint32_t x : m.passed) m.outcome[x] = v;
  m.passed.clear();
}

}  // namespace markdown::detail
