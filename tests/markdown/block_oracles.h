// Plain scans of the block grammar's searches, written straight from the rules: the oracles the
// look-ahead tests hold the library's indexed searches to. They rescan the text on every call,
// which is what the library must not do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "block.h"

namespace markdown::testing::oracle {

using detail::npos;

/// A fence line at the start of `data`, byte by byte.
inline std::pair<std::size_t, std::string_view> isFenceLine(std::string_view data,
                                                            std::string_view* syntax,
                                                            std::string_view oldmarker,
                                                            bool newlineOptional) {
  std::size_t i = 0;
  while (i < 3 && i < data.size() && data[i] == ' ') ++i;
  if (i >= data.size() || (data[i] != '`' && data[i] != '~')) return {0, {}};
  char c = data[i];
  std::size_t start = i;
  while (i < data.size() && data[i] == c) ++i;
  if (i - start < 3) return {0, {}};
  std::string_view marker = data.substr(start, i - start);
  if (!oldmarker.empty() && marker != oldmarker) return {0, {}};

  std::string_view info;
  if (syntax != nullptr) {
    while (i < data.size() && data[i] == ' ') ++i;
    if (i >= data.size()) {
      if (!newlineOptional) return {0, {}};
      *syntax = {};
      return {data.size(), marker};
    }
    if (data[i] == '{') {
      std::size_t open = ++i;
      while (i < data.size() && data[i] != '}' && data[i] != '\n') ++i;
      if (i >= data.size() || data[i] != '}') return {0, {}};
      info = data.substr(open, i - open);
      while (!info.empty() && ascii::isspace(info.front())) info.remove_prefix(1);
      while (!info.empty() && ascii::isspace(info.back())) info.remove_suffix(1);
      ++i;
    } else {
      std::size_t word = i;
      while (i < data.size() && !ascii::isspace(data[i])) ++i;
      info = data.substr(word, i - word);
    }
  }

  while (i < data.size() && data[i] == ' ') ++i;
  std::size_t length = 0;
  if (i >= data.size()) {
    if (!newlineOptional) return {0, {}};
    length = data.size();
  } else if (data[i] != '\n') {
    return {0, {}};
  } else {
    length = i + 1;
  }
  if (syntax != nullptr) *syntax = info;
  return {length, marker};
}

/// A fenced block at the start of `data`, line by line: its length (0 for none), its language
/// and its code text.
struct fencedBlock {
  std::size_t length = 0;
  std::string lang;
  std::string code;
};

inline fencedBlock fencedCodeBlock(std::string_view data, bool doRender) {
  std::string_view syntax;
  auto [open, marker] = isFenceLine(data, &syntax, {}, false);
  if (open == 0 || open >= data.size()) return {};
  fencedBlock b;
  std::size_t i = open;
  while (i < data.size()) {
    if (std::size_t n = isFenceLine(data.substr(i), nullptr, marker, !doRender).first; n > 0) {
      b.length = i + n;
      b.lang = std::string(syntax);
      return b;
    }
    std::size_t lf = data.find('\n', i);
    if (lf == std::string_view::npos || lf + 1 >= data.size()) return {};
    b.code.append(data.substr(i, lf + 1 - i));
    i = lf + 1;
  }
  return {};
}

/// Where a quote line [beg, lf] ends: a fenced block is tried at every byte.
inline std::size_t quoteLineEnd(std::string_view data, std::size_t beg, std::size_t lf) {
  for (std::size_t j = beg; j < lf; ++j) {
    if (std::size_t n = fencedCodeBlock(data.substr(j), false).length; n > 0) return j + n;
  }
  return std::min(lf + 1, data.size());
}

/// The '>' of the first `pattern` ("-->" or "]]>") whose '>' lies at or after `from`.
inline std::size_t patternEnd(std::string_view data, std::string_view pattern, std::size_t from) {
  if (from < 2) from = 2;
  std::size_t at = data.find(pattern, from - 2);
  return at == std::string_view::npos ? npos : at + 2;
}

/// Every "</" from `from` on, in order, until htmlFindEnd accepts one.
inline std::pair<std::size_t, std::size_t> closingTag(const detail::parser& p,
                                                      std::string_view data, std::string_view tag,
                                                      std::size_t from) {
  for (std::size_t q = data.find("</", from); q != std::string_view::npos;
       q = data.find("</", q + 1)) {
    if (std::size_t n = detail::htmlFindEnd(p, tag, data.substr(q)); n > 0) return {q, n};
  }
  return {npos, 0};
}

}  // namespace markdown::testing::oracle
