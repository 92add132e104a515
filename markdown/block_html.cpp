// HTML blocks: elements of the block-tag set, comments, rules and CDATA sections.
#include <algorithm>
#include <array>

#include "block.h"

namespace markdown::detail {

namespace {

// Sorted once, then only read.
constexpr auto blockTags = [] {
  // isBlockTag's binary search needs this order; the sort runs after the list is written, so a
  // name can be added anywhere in it. Comparison is by bytes, so "DIV" is not in the set.
  std::array<std::string_view, 38> tags = {
      "blockquote", "del",   "div",    "dl",         "fieldset", "form",   "h1",     "h2",
      "h3",         "h4",    "h5",     "h6",         "iframe",   "ins",    "math",   "noscript",
      "ol",         "pre",   "p",      "script",     "style",    "table",  "ul",     "address",
      "article",    "aside", "canvas", "figcaption", "figure",   "footer", "header", "hgroup",
      "main",       "nav",   "output", "progress",   "section",  "video"};
  std::sort(tags.begin(), tags.end());
  return tags;
}();

// Trailing newlines are dropped: "<div>\n</div>\n\n" reaches the renderer as "<div>\n</div>".
void renderHtml(parser& p, Buffer& out, std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  p.r->BlockHtml(out, text);
}

}  // namespace

bool isBlockTag(std::string_view name) {
  return std::binary_search(blockTags.begin(), blockTags.end(), name);
}

std::size_t html(parser& p, Buffer& out, std::string_view data, bool doRender) {
  // data[0] is the '<'; the name is the run of letters and digits after it, so "<div class=x>"
  // gives "div" and "<!--" gives an empty name, which falls through to the comment, rule and CDATA
  // checks.
  std::size_t i = 1;
  while (i < data.size() && ascii::isalnum(data[i])) ++i;
  std::string_view tag = data.substr(1, i - 1);

  if (!isBlockTag(tag)) {
    if (std::size_t n = htmlComment(p, out, data, doRender); n > 0) return n;
    if (std::size_t n = htmlHr(p, out, data, doRender); n > 0) return n;
    return htmlCDATA(p, out, data, doRender);
  }
  // Returning 0 means no HTML block starts here.
  if (tag == "ins" || tag == "del") return 0;

  // A '<' sits at 0 and the tag name at 1, so a closing tag starts at 1 or later.
  auto [close, length] = findClosingTag(p, data, tag, 1);
  if (close == npos) return 0;
  // length covers the closing tag and the blank lines htmlFindEnd required after it, so the block
  // ends past them.
  const std::size_t end = close + length;
  if (doRender) renderHtml(p, out, data.substr(0, end));
  return end;
}

// Requires "</tag>" exactly at data[0], so "div" needs at least 6 bytes, then a blank stretch; 0
// means no valid end.
std::size_t htmlFindEnd(const parser& p, std::string_view tag, std::string_view data) {
  if (data.size() < tag.size() + 3 || data.substr(0, 2) != "</" ||
      data.substr(2, tag.size()) != tag || data[2 + tag.size()] != '>') {
    return 0;
  }
  std::size_t i = tag.size() + 3;
  std::size_t blank = isEmpty(data.substr(i));
  if (blank == 0) return 0;
  i += blank;
  // One blank stretch is enough at the end of data or with lax HTML blocks; otherwise a second one
  // must follow.
  if (i >= data.size() || (p.flags & EXTENSION_LAX_HTML_BLOCKS)) return i;
  blank = isEmpty(data.substr(i));
  if (blank == 0) return 0;
  return i + blank;
}

std::size_t htmlComment(parser& p, Buffer& out, std::string_view data, bool doRender) {
  if (data.size() < 5 || data.substr(0, 4) != "<!--") return 0;
  const std::size_t close = findCommentEnd(p, data, 5);  // the '>' of "-->"
  if (close == npos) return 0;
  return renderHTMLBlock(p, out, data, close + 1, doRender);
}

std::size_t htmlHr(parser& p, Buffer& out, std::string_view data, bool doRender) {
  // Matches "<hr" in either case followed by ' ', '/' or '>', so "<hrx>" fails; the '>' must come
  // before any newline, and "<hr/>" ends at offset 5.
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
    if (ascii::tolower(data[i]) != opener[i]) return 0;
  }
  const std::size_t close = findCdataEnd(p, data, 9);  // the '>' of "]]>"
  // A "]]>" in the last bytes of data is rejected, so something must follow the section.
  if (close == npos || close + 1 >= data.size()) return 0;
  return renderHTMLBlock(p, out, data, close + 1, doRender);
}

std::size_t renderHTMLBlock(parser& p, Buffer& out, std::string_view data, std::size_t start,
                            bool doRender) {
  // Whatever follows the closing '>' must be blank, so "<!-- x --> text" is no block.
  if (start > data.size()) return 0;
  std::size_t blank = isEmpty(data.substr(start));
  if (blank == 0) return 0;
  std::size_t end = start + blank;
  if (doRender) renderHtml(p, out, data.substr(0, end));
  return end;
}

// ---- Searches for HTML ends ----

std::size_t findCommentEnd(parser& p, std::string_view data, std::size_t from) {
  // The index covers a text that holds data at offset base: positions go in as base + from and
  // come back relative to data.
  return withIndex(p, data, [&](textIndex& index, std::size_t base) {
    std::size_t at = index.patternEnd(p, true, base + from);
    return at == npos ? npos : at - base;
  });
}

std::size_t findCdataEnd(parser& p, std::string_view data, std::size_t from) {
  return withIndex(p, data, [&](textIndex& index, std::size_t base) {
    std::size_t at = index.patternEnd(p, false, base + from);
    return at == npos ? npos : at - base;
  });
}

std::pair<std::size_t, std::size_t> findClosingTag(parser& p, std::string_view data,
                                                   std::string_view tag, std::size_t from) {
  return withIndex(p, data, [&](textIndex& index, std::size_t base) {
    auto [at, length] = index.closingTag(p, tag, base + from);
    return at == npos ? std::pair<std::size_t, std::size_t>{npos, 0}
                      : std::pair<std::size_t, std::size_t>{at - base, length};
  });
}

// ---- Look-ahead index: HTML ends ----

void textIndex::buildHtml(const parser& p) {
  // The flag is set first so the index is built once. Scanning from 2 keeps g - 2 in range; ends
  // are pushed in rising order, which lower_bound in patternEnd relies on.
  htmlBuilt_ = true;
  for (std::size_t g = text.find('>', 2); g != npos; g = text.find('>', g + 1)) {
    if (text[g - 1] == '-' && text[g - 2] == '-') commentEnds_.push_back(g);
    if (text[g - 1] == ']' && text[g - 2] == ']') cdataEnds_.push_back(g);
  }
  for (std::size_t q = text.find("</"); q != npos; q = text.find("</", q + 1)) {
    std::size_t e = q + 2;
    while (e < text.size() && ascii::isalnum(text[e])) ++e;
    // Only "</name>" with a non-empty name and no space before '>' is kept; names keep their case,
    // and each list stays in rising position order.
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
  // Finds the first closing tag starting at or after from, with the length htmlFindEnd measured
  // when the index was built.
  auto at = std::lower_bound(ends.begin(), ends.end(), from,
                             [](const auto& e, std::size_t v) { return e.first < v; });
  if (at == ends.end()) return {npos, 0};
  return *at;
}

}  // namespace markdown::detail
