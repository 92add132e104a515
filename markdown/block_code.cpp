// Indented and fenced code blocks: the fence-line recogniser and the closing-fence search.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "block.h"
#include "scan.h"

namespace markdown::detail {

namespace {

std::uint64_t fenceKey(char c, std::size_t count) {
  return (static_cast<std::uint64_t>(count) << 1) | (c == '~' ? 1U : 0U);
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

// ---- Fence lines ----
//
// A fence line: up to 3 spaces, a run of at least 3 '`' or '~' (the marker), then for an opening
// fence an optional info string (a word up to the next whitespace byte, or "{...}" without '}'
// or LF inside), then only spaces and the LF. A closing fence has only spaces after the marker.

void fenceLineScanner::analyseLine() {
  analysed_ = true;
  lineEnd_ = data_.find('\n', beg_);
  if (lineEnd_ == npos) lineEnd_ = data_.size();
  last_ = npos;
  for (std::size_t k = lineEnd_; k > beg_; --k) {
    if (data_[k - 1] != ' ') {
      last_ = k - 1;
      break;
    }
  }
  lastSpace_ = lastBrace_ = npos;
  if (last_ == npos) return;
  // Both from the end: a line's last space is usually near it, and '}' is rare.
  for (std::size_t k = last_ + 1; k > beg_; --k) {
    if (ascii::isspace(data_[k - 1])) {
      lastSpace_ = k - 1;
      break;
    }
  }
  if (std::size_t brace = data_.substr(beg_, last_ - beg_).rfind('}'); brace != npos) {
    lastBrace_ = beg_ + brace;
  }
}

void fenceLineScanner::analyseRun(std::size_t s) {
  const std::string_view d = data_;
  const char c = d[s];
  std::size_t e = s + 1;
  while (e < d.size() && d[e] == c) ++e;
  runStart_ = s;
  runEnd_ = e;
  while (e < d.size() && d[e] == ' ') ++e;
  infoStart_ = e;
}

std::pair<std::size_t, std::string_view> fenceLineScanner::at(std::size_t j,
                                                              std::string_view* syntax,
                                                              std::string_view oldmarker,
                                                              bool newlineOptional) {
  std::size_t s = j;
  while (s < j + 3 && s < data_.size() && data_[s] == ' ') ++s;
  if (s >= data_.size() || (data_[s] != '`' && data_[s] != '~')) return {0, {}};
  // A start inside the current run sees the rest of that run; the run is the same byte.
  if (runEnd_ == npos || s < runStart_ || s >= runEnd_) analyseRun(s);
  const std::size_t count = runEnd_ - s;
  if (count < 3) return {0, {}};
  std::string_view marker = data_.substr(s, count);
  if (!oldmarker.empty() && marker != oldmarker) return {0, {}};

  const std::size_t k = infoStart_;  // spaces never run past the line's end
  std::string_view info;
  std::size_t lineEnd = k;
  if (k < data_.size() && data_[k] != '\n') {
    // An info string; a marker with nothing but spaces after it (every closing fence) needs no
    // look at the rest of the line.
    if (syntax == nullptr) return {0, {}};
    if (!analysed_) analyseLine();
    lineEnd = lineEnd_;
    if (data_[k] == '{') {
      // The first '}' after the brace must be the line's last non-space byte.
      if (last_ <= k || data_[last_] != '}' || (lastBrace_ != npos && lastBrace_ > k)) {
        return {0, {}};
      }
      info = data_.substr(k + 1, last_ - k - 1);
      while (!info.empty() && ascii::isspace(info.front())) info.remove_prefix(1);
      while (!info.empty() && ascii::isspace(info.back())) info.remove_suffix(1);
    } else {
      // One word: no whitespace from its start to the line's last non-space byte.
      if (lastSpace_ != npos && lastSpace_ >= k) return {0, {}};
      info = data_.substr(k, last_ + 1 - k);
    }
  }
  const bool hasLf = lineEnd < data_.size();
  if (!hasLf && !newlineOptional) return {0, {}};
  if (syntax != nullptr) *syntax = info;
  return {(hasLf ? lineEnd + 1 : lineEnd) - j, marker};
}

std::pair<std::size_t, std::string_view> isFenceLine(std::string_view data,
                                                     std::string_view* syntax,
                                                     std::string_view oldmarker,
                                                     bool newlineOptional) {
  return fenceLineScanner(data, 0).at(0, syntax, oldmarker, newlineOptional);
}

// ---- Fenced code ----

fencedBlock findFencedBlock(parser& p, std::string_view data, bool newlineOptional) {
  fencedBlock b;
  auto [open, marker] = isFenceLine(data, &b.syntax, {}, false);
  if (open == 0 || open >= data.size()) return {};
  auto [close, length] = findClosingFence(p, data, open, marker, newlineOptional);
  if (close == npos) return {};
  b.open = open;
  b.close = close;
  b.end = close + length;
  return b;
}

void renderFencedBlock(parser& p, Buffer& out, std::string_view data, const fencedBlock& b) {
  p.r->BlockCode(out, data.substr(b.open, b.close - b.open), b.syntax);
}

std::size_t fencedCodeBlock(parser& p, Buffer& out, std::string_view data, bool doRender) {
  const fencedBlock b = findFencedBlock(p, data, !doRender);
  if (b.end > 0 && doRender) renderFencedBlock(p, out, data, b);
  return b.end;
}

std::pair<std::size_t, std::size_t> findClosingFence(parser& p, std::string_view data,
                                                     std::size_t from, std::string_view marker,
                                                     bool newlineOptional) {
  return withIndex(p, data, [&](textIndex& index, std::size_t base) {
    const textIndex::fenceLine* close =
        index.closingFence(marker[0], marker.size(), base + from, newlineOptional);
    if (close == nullptr) return std::pair<std::size_t, std::size_t>{npos, 0};
    return std::pair<std::size_t, std::size_t>{close->start - base, close->length};
  });
}

// ---- Fences inside quote lines ----

std::size_t quoteLineEnd(parser& p, std::string_view data, std::size_t beg, std::size_t lf) {
  const std::size_t next = std::min(lf + 1, data.size());
  // An opening fence needs its LF and a line after it that could close it.
  if (next >= data.size()) return next;
  const std::string_view line = data.substr(0, lf);
  std::size_t k = findEither(line, beg, '`', '~');
  if (k == npos) return next;
  // Every byte of the line is tried as a start, and the spaces a start may skip lead to the same
  // run as a later start, so it comes down to the starts inside each run of fence bytes, in
  // order: the run [k, e) starting at s opens the marker of its last e - s bytes. Every
  // candidate searches for its closer from the next line, so the first start whose marker is
  // closed there and whose line makes an opening fence decides where the line ends. Whether what
  // follows the run makes an opening fence is the same for every start in the run, so it is
  // asked only of a start whose marker has a closer, and at most once per run.
  return withIndex(p, data, [&](textIndex& index, std::size_t base) {
    const std::size_t from = base + next;
    fenceLineScanner scanner(data, beg);
    std::string_view syntax;
    bool closersChecked = false;
    for (; k != npos; k = findEither(line, k, '`', '~')) {
      const char c = data[k];
      std::size_t e = k + 1;
      while (e < lf && data[e] == c) ++e;
      if (e - k >= 3) {
        // Most quotes have no closing fence line below them at all.
        if (!closersChecked && !index.anyFenceLineFrom(from)) return next;
        closersChecked = true;
        for (std::size_t count = e - k; count >= 3; --count) {
          const textIndex::fenceLine* close = index.closingFence(c, count, from, true);
          if (close == nullptr) continue;
          if (scanner.at(e - count, &syntax, {}, false).first == 0) break;
          return close->start + close->length - base;
        }
      }
      k = e;
    }
    return next;
  });
}

// ---- Look-ahead index: fences ----

bool textIndex::covers(std::string_view data) const {
  std::less_equal<const char*> le;
  return le(text.data(), data.data()) && le(data.data(), text.data() + text.size()) &&
         data.data() + data.size() == text.data() + text.size();
}

void textIndex::buildFences(std::size_t from) {
  fencesBuilt_ = true;
  fencesFrom_ = from;
  fences_.clear();
  lastList_ = nullptr;
  std::uint64_t addKey = 0;
  std::vector<fenceLine>* addTo = nullptr;  // the list of addKey: runs of one marker are common
  // A fence line starts with at most 3 spaces and then '`' or '~'. Rather than look at every
  // line, jump from one such byte to the next (most lines hold neither) and test the line only
  // when the byte is the first one after its line start and those spaces. What the index
  // holds is isFenceLine without an info string (a closing fence): the marker run, then only
  // spaces up to the LF or the text's end.
  const std::string_view s = text;  // a local: the lists written below alias nothing
  const std::size_t n = s.size();
  for (std::size_t k = from; (k = findEither(s, k, '`', '~')) != npos; ++k) {
    const char c = s[k];
    std::size_t runEnd = k + 1;
    while (runEnd < n && s[runEnd] == c) ++runEnd;
    std::size_t i = k;
    while (i > 0 && k - i < 3 && s[i - 1] == ' ') --i;
    if ((i == 0 || s[i - 1] == '\n') && runEnd - k >= 3) {
      std::size_t t = runEnd;
      while (t < n && s[t] == ' ') ++t;
      if (t == n || s[t] == '\n') {
        fenceLine line;
        line.start = i;
        line.length = (t < n ? t + 1 : t) - i;
        line.unterminated = t == n;
        const std::uint64_t key = fenceKey(c, runEnd - k);
        if (addTo == nullptr || key != addKey) {
          addKey = key;
          addTo = &fences_[key].lines;
        }
        addTo->push_back(line);
      }
    }
    // The rest of the run, and whatever follows it on this line, has a byte other than a
    // space before it: the search goes on from the next line.
    k = s.find('\n', runEnd);
    if (k == npos) break;
  }
  lastFenceStart_ = npos;
  for (const auto& [key, list] : fences_) {
    if (lastFenceStart_ == npos || list.lines.back().start > lastFenceStart_) {
      lastFenceStart_ = list.lines.back().start;
    }
  }
}

void textIndex::needFencesFrom(std::size_t from) {
  // The lines before the first search's start are indexed only if a later search needs them.
  if (!fencesBuilt_ || from < fencesFrom_) buildFences(fencesBuilt_ ? 0 : from);
}

bool textIndex::anyFenceLineFrom(std::size_t from) {
  needFencesFrom(from);
  return lastFenceStart_ != npos && lastFenceStart_ >= from;
}

textIndex::fenceList* textIndex::fenceListOf(std::uint64_t key) {
  if (lastList_ != nullptr && lastKey_ == key) return lastList_;
  auto it = fences_.find(key);
  if (it == fences_.end()) return nullptr;
  lastKey_ = key;
  lastList_ = &it->second;
  return lastList_;
}

const textIndex::fenceLine* textIndex::closingFence(char c, std::size_t count, std::size_t from,
                                                    bool newlineOptional) {
  needFencesFrom(from);
  fenceList* list = fenceListOf(fenceKey(c, count));
  if (list == nullptr) return nullptr;
  const std::vector<fenceLine>& lines = list->lines;
  const auto before = [](const fenceLine& l, std::size_t v) { return l.start < v; };
  // The answer is the first line that starts at or after `from`. From the last answer, a search
  // further on walks a few lines and then halves what is left; one further back halves the
  // lines before it.
  constexpr std::size_t kWalk = 8;
  std::size_t at = list->cursor;
  if (at > 0 && lines[at - 1].start >= from) {
    at = static_cast<std::size_t>(
        std::lower_bound(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at - 1), from,
                         before) -
        lines.begin());
  } else {
    for (std::size_t walked = 0; at < lines.size() && lines[at].start < from; ++at, ++walked) {
      if (walked == kWalk) {
        at = static_cast<std::size_t>(
            std::lower_bound(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), from,
                             before) -
            lines.begin());
        break;
      }
    }
  }
  list->cursor = at;
  if (at == lines.size()) return nullptr;
  if (lines[at].unterminated && !newlineOptional) return nullptr;
  return &lines[at];
}

}  // namespace markdown::detail
