// Indented and fenced code blocks, and the look-ahead index their fence searches use.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "block.h"

namespace markdown::detail {

namespace {

std::uint64_t fenceKey(char c, std::size_t count) {
  return (static_cast<std::uint64_t>(count) << 1) | (c == '~' ? 1U : 0U);
}

/// The end of the fenced block whose opening line, of `openLength` bytes, starts `data`, found
/// by scanning; 0 if no line closes it. Appends the lines between the fences to `code`, if given.
std::size_t scanClosingFence(std::string_view data, std::size_t openLength, std::string_view marker,
                             bool newlineOptional, Buffer* code) {
  std::size_t i = openLength;
  while (i < data.size()) {
    std::size_t n = isFenceLine(data.substr(i), nullptr, marker, newlineOptional).first;
    if (n > 0) return i + n;
    std::size_t lf = data.find('\n', i);
    if (lf == npos || lf + 1 >= data.size()) return 0;
    if (code != nullptr) code->append(data.substr(i, lf + 1 - i));
    i = lf + 1;
  }
  return 0;
}

}  // namespace

// ---- Indented code ----

std::size_t code(parser& p, Buffer& out, std::string_view data) {
  Buffer text;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t lf = data.find('\n', i);
    std::size_t end = lf == npos ? data.size() : lf + 1;
    std::string_view line = data.substr(i, end - i);
    bool blank = isEmpty(line) > 0;
    if (codePrefix(line) > 0) {
      line.remove_prefix(4);
    } else if (!blank) {
      break;
    }
    if (blank) {
      text += '\n';
    } else {
      text += line;
    }
    i = end;
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text += '\n';
  p.r->BlockCode(out, text, {});
  return i;
}

// ---- Fenced code ----

std::pair<std::size_t, std::string_view> isFenceLine(std::string_view data,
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
      std::string_view info = data.substr(open, i - open);
      while (!info.empty() && isspace(info.front())) info.remove_prefix(1);
      while (!info.empty() && isspace(info.back())) info.remove_suffix(1);
      *syntax = info;
      ++i;
    } else {
      std::size_t word = i;
      while (i < data.size() && !isspace(data[i])) ++i;
      *syntax = data.substr(word, i - word);
    }
  }

  while (i < data.size() && data[i] == ' ') ++i;
  if (i >= data.size()) {
    if (newlineOptional) return {data.size(), marker};
    return {0, {}};
  }
  if (data[i] != '\n') return {0, {}};
  return {i + 1, marker};
}

std::size_t fencedCodeBlock(parser& p, Buffer& out, std::string_view data, bool doRender) {
  std::string_view syntax;
  auto [open, marker] = isFenceLine(data, &syntax, {}, false);
  if (open == 0 || open >= data.size()) return 0;

  const bool newlineOptional = !doRender;
  if (textIndex* index = indexFor(p, data)) {
    std::size_t base = index->offsetOf(data);
    const textIndex::fenceLine* close =
        index->closingFence(marker[0], marker.size(), base + open, newlineOptional);
    if (close == nullptr) return 0;
    std::size_t closeStart = close->start - base;
    if (doRender) p.r->BlockCode(out, data.substr(open, closeStart - open), syntax);
    return closeStart + close->length;
  }

  Buffer text;
  std::size_t end =
      scanClosingFence(data, open, marker, newlineOptional, doRender ? &text : nullptr);
  if (end == 0) return 0;
  if (doRender) p.r->BlockCode(out, text, syntax);
  return end;
}

// ---- Look-ahead index: fences ----

bool textIndex::covers(std::string_view data) const {
  std::less_equal<const char*> le;
  return le(text.data(), data.data()) && le(data.data(), text.data() + text.size()) &&
         data.data() + data.size() == text.data() + text.size();
}

std::size_t textIndex::offsetOf(std::string_view data) const {
  return static_cast<std::size_t>(data.data() - text.data());
}

void textIndex::buildFences() {
  fencesBuilt_ = true;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t lf = text.find('\n', i);
    std::size_t end = lf == npos ? text.size() : lf;
    std::size_t j = i;
    while (j < i + 3 && j < end && text[j] == ' ') ++j;
    if (j < end && (text[j] == '`' || text[j] == '~')) {
      char c = text[j];
      std::size_t run = j;
      while (j < end && text[j] == c) ++j;
      std::size_t count = j - run;
      while (j < end && text[j] == ' ') ++j;
      if (count >= 3 && j == end) {
        fenceLine line;
        line.start = i;
        line.length = lf == npos ? end - i : end + 1 - i;
        line.unterminated = lf == npos;
        fences_[fenceKey(c, count)].push_back(line);
      }
    }
    if (lf == npos) break;
    i = lf + 1;
  }
}

const textIndex::fenceLine* textIndex::closingFence(char c, std::size_t count, std::size_t from,
                                                    bool newlineOptional) {
  if (!fencesBuilt_) buildFences();
  auto it = fences_.find(fenceKey(c, count));
  if (it == fences_.end()) return nullptr;
  const auto& lines = it->second;
  auto at = std::lower_bound(lines.begin(), lines.end(), from,
                             [](const fenceLine& l, std::size_t v) { return l.start < v; });
  if (at == lines.end()) return nullptr;
  if (at->unterminated && !newlineOptional) return nullptr;
  return &*at;
}

textIndex* indexFor(parser& p, std::string_view data) {
  if (p.blockText != nullptr) return p.blockText->covers(data) ? p.blockText : nullptr;
  if (!p.rawText || !p.rawText->covers(data)) p.rawText = std::make_shared<textIndex>(data);
  return p.rawText.get();
}

blockTextScope::blockTextScope(parser& p, std::string_view data)
    : p_(p), index_(data), saved_(p.blockText) {
  p_.blockText = &index_;
}

blockTextScope::~blockTextScope() { p_.blockText = saved_; }

// ---- Fences inside quote lines ----
//
// An opening fence at byte j is: up to 3 spaces, a run of at least 3 '`' or '~', then spaces,
// an optional info string (a word without whitespace, or "{...}" with no '}' inside), spaces
// and the LF. What follows the run is the same for every j that reaches the same run, and a
// word or a brace form must reach the line's last non-space byte, so three facts about the
// line decide it in O(1): that byte, the last whitespace before it and the last '}' before it.

void quoteFenceScanner::startLine(std::size_t beg, std::size_t lf) {
  beg_ = beg;
  lf_ = lf;
  analysed_ = false;
  runStart_ = runEnd_ = npos;
}

std::size_t quoteFenceScanner::fenceAt(std::size_t j) {
  std::size_t s = j;
  while (s < j + 3 && s < lf_ && data_[s] == ' ') ++s;
  if (s >= lf_ || (data_[s] != '`' && data_[s] != '~')) return 0;
  if (lf_ + 1 >= data_.size()) return 0;  // nothing follows the opening line
  char c = data_[s];

  if (!analysed_) {
    analysed_ = true;
    last_ = npos;
    for (std::size_t k = lf_; k > beg_; --k) {
      if (data_[k - 1] != ' ') {
        last_ = k - 1;
        break;
      }
    }
    lastSpace_ = lastBrace_ = npos;
    if (last_ != npos) {
      for (std::size_t k = beg_; k <= last_; ++k) {
        if (isspace(data_[k])) lastSpace_ = k;
        if (data_[k] == '}' && k < last_) lastBrace_ = k;
      }
    }
  }

  if (runEnd_ == npos || s < runStart_ || s >= runEnd_) {
    runStart_ = s;
    runEnd_ = s;
    while (runEnd_ < lf_ && data_[runEnd_] == c) ++runEnd_;
    std::size_t k = runEnd_;
    while (k < lf_ && data_[k] == ' ') ++k;
    if (k == lf_) {
      runValid_ = true;
    } else if (data_[k] == '{') {
      runValid_ = last_ > k && data_[last_] == '}' && (lastBrace_ == npos || lastBrace_ < k);
    } else {
      runValid_ = lastSpace_ == npos || lastSpace_ < k;
    }
  }
  std::size_t count = runEnd_ - s;
  if (count < 3 || !runValid_) return 0;

  if (textIndex* index = indexFor(p_, data_)) {
    std::size_t base = index->offsetOf(data_);
    const textIndex::fenceLine* close = index->closingFence(c, count, base + lf_ + 1, true);
    if (close == nullptr) return 0;
    return close->start + close->length - (base + j);
  }
  Buffer none;
  return fencedCodeBlock(p_, none, data_.substr(j), false);
}

}  // namespace markdown::detail
