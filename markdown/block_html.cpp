// HTML blocks: elements of the block-tag set, comments, rules and CDATA sections.
#include <algorithm>
#include <array>

#include "block.h"

namespace markdown::detail {

namespace {

// Sorted once, then only read.
constexpr auto kBlockTags = [] {
  std::array<std::string_view, 38> tags = {
      "blockquote", "del",   "div",    "dl",         "fieldset", "form",   "h1",     "h2",
      "h3",         "h4",    "h5",     "h6",         "iframe",   "ins",    "math",   "noscript",
      "ol",         "pre",   "p",      "script",     "style",    "table",  "ul",     "address",
      "article",    "aside", "canvas", "figcaption", "figure",   "footer", "header", "hgroup",
      "main",       "nav",   "output", "progress",   "section",  "video"};
  std::sort(tags.begin(), tags.end());
  return tags;
}();

void renderHtml(parser& p, Buffer& out, std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  p.r->BlockHtml(out, text);
}

}  // namespace

bool isBlockTag(std::string_view name) {
  return std::binary_search(kBlockTags.begin(), kBlockTags.end(), name);
}

std::size_t html(parser& p, Buffer& out, std::string_view data, bool doRender) {
  std::size_t i = 1;
  while (i < data.size() && isalnum(data[i])) ++i;
  std::string_view tag = data.substr(1, i - 1);

  if (!isBlockTag(tag)) {
    if (std::size_t n = htmlComment(p, out, data, doRender); n > 0) return n;
    if (std::size_t n = htmlHr(p, out, data, doRender); n > 0) return n;
    return htmlCDATA(p, out, data, doRender);
  }
  if (tag == "ins" || tag == "del") return 0;

  std::size_t end = 0;
  if (textIndex* index = indexFor(p, data)) {
    std::size_t base = index->offsetOf(data);
    auto [at, length] = index->closingTag(p, tag, base + 1);
    if (at == npos) return 0;
    end = at - base + length;
  } else {
    // Every "</" from offset 1 on ('<' sits at 0 and a tag name at 1).
    for (std::size_t q = data.find("</", 1); q != npos; q = data.find("</", q + 1)) {
      if (q + 3 + tag.size() >= data.size()) return 0;
      if (std::size_t n = htmlFindEnd(p, tag, data.substr(q)); n > 0) {
        end = q + n;
        break;
      }
    }
    if (end == 0) return 0;
  }
  if (doRender) renderHtml(p, out, data.substr(0, end));
  return end;
}

std::size_t htmlFindEnd(const parser& p, std::string_view tag, std::string_view data) {
  if (data.size() < tag.size() + 3 || data.substr(0, 2) != "</" ||
      data.substr(2, tag.size()) != tag || data[2 + tag.size()] != '>') {
    return 0;
  }
  std::size_t i = tag.size() + 3;
  std::size_t blank = isEmpty(data.substr(i));
  if (blank == 0) return 0;
  i += blank;
  if (i >= data.size() || (p.flags & EXTENSION_LAX_HTML_BLOCKS)) return i;
  blank = isEmpty(data.substr(i));
  if (blank == 0) return 0;
  return i + blank;
}

std::size_t htmlComment(parser& p, Buffer& out, std::string_view data, bool doRender) {
  if (data.size() < 5 || data.substr(0, 4) != "<!--") return 0;
  std::size_t close = npos;  // offset of the '>' of "-->", at 5 or later
  if (textIndex* index = indexFor(p, data)) {
    std::size_t base = index->offsetOf(data);
    close = index->patternEnd(p, true, base + 5);
    if (close != npos) close -= base;
  } else {
    std::size_t at = data.find("-->", 3);
    if (at != npos) close = at + 2;
  }
  if (close == npos) return 0;
  return renderHTMLBlock(p, out, data, close + 1, doRender);
}

std::size_t htmlHr(parser& p, Buffer& out, std::string_view data, bool doRender) {
  if (data.size() < 4 || data[0] != '<' || (data[1] != 'h' && data[1] != 'H') ||
      (data[2] != 'r' && data[2] != 'R') || (data[3] != ' ' && data[3] != '/' && data[3] != '>')) {
    return 0;
  }
  std::size_t i = 3;
  while (i < data.size() && data[i] != '>' && data[i] != '\n') ++i;
  if (i >= data.size() || data[i] != '>') return 0;
  return renderHTMLBlock(p, out, data, i + 1, doRender);
}

std::size_t htmlCDATA(parser& p, Buffer& out, std::string_view data, bool doRender) {
  if (data.size() <= 9) return 0;
  constexpr std::string_view opener = "<![cdata[";
  for (std::size_t i = 0; i < opener.size(); ++i) {
    char c = data[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != opener[i]) return 0;
  }
  std::size_t close = npos;  // offset of the '>' of "]]>", at 9 or later
  if (textIndex* index = indexFor(p, data)) {
    std::size_t base = index->offsetOf(data);
    close = index->patternEnd(p, false, base + 9);
    if (close != npos) close -= base;
  } else {
    std::size_t at = data.find("]]>", 7);
    if (at != npos) close = at + 2;
  }
  if (close == npos || close + 1 >= data.size()) return 0;
  return renderHTMLBlock(p, out, data, close + 1, doRender);
}

std::size_t renderHTMLBlock(parser& p, Buffer& out, std::string_view data, std::size_t start,
                            bool doRender) {
  if (start > data.size()) return 0;
  std::size_t blank = isEmpty(data.substr(start));
  if (blank == 0) return 0;
  std::size_t end = start + blank;
  if (doRender) renderHtml(p, out, data.substr(0, end));
  return end;
}

// ---- Look-ahead index: HTML ends ----

void textIndex::buildHtml(const parser& p) {
  htmlBuilt_ = true;
  for (std::size_t g = text.find('>', 2); g != npos; g = text.find('>', g + 1)) {
    if (text[g - 1] == '-' && text[g - 2] == '-') commentEnds_.push_back(g);
    if (text[g - 1] == ']' && text[g - 2] == ']') cdataEnds_.push_back(g);
  }
  for (std::size_t q = text.find("</"); q != npos; q = text.find("</", q + 1)) {
    std::size_t e = q + 2;
    while (e < text.size() && isalnum(text[e])) ++e;
    if (e == q + 2 || e >= text.size() || text[e] != '>') continue;
    std::string_view name = text.substr(q + 2, e - q - 2);
    if (std::size_t n = htmlFindEnd(p, name, text.substr(q)); n > 0) {
      tags_[name].emplace_back(q, n);
    }
  }
}

std::size_t textIndex::patternEnd(const parser& p, bool comment, std::size_t from) {
  if (!htmlBuilt_) buildHtml(p);
  const auto& ends = comment ? commentEnds_ : cdataEnds_;
  auto at = std::lower_bound(ends.begin(), ends.end(), from);
  return at == ends.end() ? npos : *at;
}

std::pair<std::size_t, std::size_t> textIndex::closingTag(const parser& p, std::string_view tag,
                                                          std::size_t from) {
  if (!htmlBuilt_) buildHtml(p);
  auto it = tags_.find(tag);
  if (it == tags_.end()) return {npos, 0};
  const auto& ends = it->second;
  auto at = std::lower_bound(ends.begin(), ends.end(), from,
                             [](const auto& e, std::size_t v) { return e.first < v; });
  if (at == ends.end()) return {npos, 0};
  return *at;
}

}  // namespace markdown::detail
