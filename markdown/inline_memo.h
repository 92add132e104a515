// Search memo of one span walk, so that handlers which look ahead (or back) from every trigger
// do linear work in total instead of rescanning the rest of the span each time.
//
// Every answer is exactly what a plain scan of the span would give; the memo only remembers
// the last answer of each kind of search and a few tables built on first need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser.h"

namespace markdown::detail {

struct spanFrame {
  /// Kinds of forward search. The "Unescaped" kinds skip a byte that follows an odd run of
  /// backslashes, as a walk that steps over a backslash and the byte after it does.
  enum kind : std::uint8_t {
    kStar,
    kUnderscore,
    kTilde,
    kBacktick,
    kOpenBracket,
    kCloseBracket,
    kOpenParen,
    kGreater,
    kNewline,
    kNotSpaceOrNewline,
    kNotIsspace,
    kEndOfLink,         // isspace or "<"
    kUnescapedUrlStop,  // ">", a quote or isspace
    kUnescapedQuote,
    kUnescapedCloseParen,
    kKinds
  };

  /// The memo of span `d`; `t` says when it builds its tables (the parser's tuning).
  explicit spanFrame(std::string_view d, spanTuning t = {}) : data(d), tuning_(t) {}
  spanFrame(const spanFrame&) = delete;
  spanFrame& operator=(const spanFrame&) = delete;

  /// The first position at or after `x` that the search `k` stops at, data.size() for none.
  /// Requires for the unescaped kinds: `x` does not follow a backslash.
  std::size_t next(kind k, std::size_t x);

  /// The "]" that closes a bracket walk begun at the "[" at `open` (level 1, a bracket after
  /// a backslash not counted), or npos when the span ends first.
  std::size_t closeBracket(std::size_t open);

  /// The ")" that closes the unescaped "(" at `open` (escapes as in next()), or npos.
  std::size_t closeParen(std::size_t open);

  /// The start of the first "-->" at or after `x`, or npos.
  std::size_t commentEnd(std::size_t x);

  /// The last "<" before `x`, or npos.
  std::size_t lastLess(std::size_t x);

  /// Length of the HTML anchor starting at `start` (0 for none), matched once per start.
  std::size_t anchorAt(std::size_t start);

  /// Whether a bare URL's final closer at `z` (")", "]" or "}") has an opener before it on its
  /// line that is not closed before it.
  bool closerHasOpener(std::size_t z, char closer);

  /// Whether a code span whose opening run ends at `e` and is `nb` backticks long can be closed
  /// (a run of at least `nb` backticks follows). Answers true when unknown.
  bool codeSpanMayClose(std::size_t e, std::size_t nb) const;
  /// Records that a search for a closing run from `e` reached the end of the span.
  void codeSpanFailed(std::size_t e);
  /// The end of the backtick run that holds `x` (a backtick).
  std::size_t backtickRunEnd(std::size_t x);

  /// Chains of steps whose outcome depends only on where they stand: the emphasis scanner
  /// going on after a code span or link, and the double-emphasis search going on after a
  /// candidate that does not close. Once a chain gets long, every position it passes is given
  /// its outcome, so later chains that reach one of them stop there.
  enum chain : std::uint8_t { kScanChain, kPairChain = 3, kChains = 6 };
  static constexpr std::size_t kChainUnknown = npos;
  static constexpr std::size_t kChainNone = npos - 1;
  /// The remembered outcome of chain `c` from `x`: a position, kChainNone or kChainUnknown.
  std::size_t chainOutcome(int c, std::size_t x) const {
    const std::vector<std::uint32_t>& o = chains_[c].outcome;
    if (o.empty() || o[x] == 0) return kChainUnknown;
    return o[x] == 1 ? kChainNone : o[x] - 2;
  }
  /// Notes that chain `c` passes `x`, the `steps`-th position of its current run.
  void chainStep(int c, std::size_t x, std::size_t steps);
  /// Gives every position noted since the last call the outcome `result`.
  void chainEnd(int c, std::size_t result);

  std::string_view data;

 private:
  spanTuning tuning_;

  struct cache {
    std::size_t from = npos;  // query start of the remembered answer
    std::size_t at = 0;       // its answer
  };
  // Positions in the pairing tables are 32-bit, which halves their memory; a span of 4 GiB or
  // more is walked without them.
  using pos32 = std::uint32_t;
  static constexpr pos32 kNone = static_cast<pos32>(-1);
  struct opener {
    pos32 pos;
    pos32 close;  // kNone while unknown or never closed
    pos32 alias;  // for a bracket after a backslash: the entry whose close it shares
  };
  struct pairing {
    bool built = false;
    std::vector<opener> list;
    std::size_t cursor = 0;  // where the last lookup ended; lookups mostly move forward
  };

  std::size_t scan(kind k, std::size_t from, std::size_t to) const;
  void buildBrackets();
  void buildParens();
  static std::size_t closeOf(pairing& table, std::size_t pos);

  std::array<cache, kKinds> caches_{};

  pairing brackets_;
  pairing parens_;

  cache comment_{};
  cache less_{};

  std::size_t anchorStart_ = npos;
  std::size_t anchorLen_ = 0;

  // Running state for closerHasOpener: per closer kind, the opener/closer balance since the
  // line start and its minimum before the current position.
  std::size_t closerPos_ = 0;
  std::array<std::ptrdiff_t, 3> balance_{};
  std::array<std::ptrdiff_t, 3> minBalance_{};
  bool closerLineEmpty_ = true;

  // After a failed closing-run search from codeFailFrom_: lastRun_[L] is the start of the
  // last run of at least L backticks after it.
  std::size_t codeFailFrom_ = npos;
  std::vector<std::size_t> lastRun_;
  std::size_t runStart_ = npos, runEnd_ = 0;

  struct chainMemo {
    std::vector<std::uint32_t> outcome;  // per position: 0 unknown, 1 none, p + 2 position p
    std::vector<std::uint32_t> passed;   // positions of the run in progress
  };
  std::array<chainMemo, kChains> chains_;
};

/// A handler's body made for the walk's own memo, called by the handler when run outside a
/// span walk (directly, as tests do): it then gets a memo of its own for the one call.
template <class Body>
[[gnu::noinline]] std::size_t withOwnFrame(const parser& p, std::string_view data, Body& body) {
  spanFrame local(data, p.tuning);
  return body(local);
}

/// Runs `body` with the memo of span `data`: the innermost walk's when it walks `data`.
template <class Body>
std::size_t withFrame(parser& p, std::string_view data, Body&& body) {
  if (p.span != nullptr && p.span->data.data() == data.data() &&
      p.span->data.size() == data.size()) {
    return body(*p.span);
  }
  return withOwnFrame(p, data, body);
}

}  // namespace markdown::detail
