// Link checks, the character-reference and anchor patterns, and HTML escaping helpers.
#include "html.h"

#include <array>
#include <cstring>
#include <string>

#include "byte_pattern.h"
#include "inline_patterns.h"
#include "parser.h"

namespace markdown::detail {

namespace {

constexpr std::array<std::string_view, 3> validPaths = {"/", "./", "../"};
constexpr std::array<std::string_view, 4> validUris = {"http://", "https://", "ftp://",
                                                       "mailto://"};

// A bare URL: a scheme and "//", or a lone "/", followed by URL bytes.
constexpr std::string_view urlRe = R"(((https?|ftp):\/\/|\/)[-A-Za-z0-9+&@#\/%?=~_|!:,.;\(\)]+)";

void escapeSingleChar(Buffer& out, char c) {
  switch (c) {
    case '"':
      out += "&quot;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += c;
  }
}

/// The first `c` at or after `start` outside quotes; `start` itself when there is none.
std::size_t skipUntilCharIgnoreQuotes(std::string_view s, std::size_t start, char c) {
  bool inSingle = false, inDouble = false, inGrave = false;
  for (std::size_t i = start; i < s.size(); ++i) {
    char b = s[i];
    if (b == c && !inSingle && !inDouble && !inGrave) return i;
    if (b == '\'') {
      inSingle = !inSingle;
    } else if (b == '"') {
      inDouble = !inDouble;
    } else if (b == '`') {
      inGrave = !inGrave;
    }
  }
  return start;
}

}  // namespace

const BytePattern& anchorRe() {
  static const BytePattern re((std::string(R"(^(<a\shref=")") + std::string(urlRe) +
                               R"("(\stitle="[^"<>]+")?\s?>)" + std::string(urlRe) + R"(<\/a>))")
                                  .c_str());
  return re;
}

std::size_t anchorMatch(std::string_view text) {
  // The pattern's fixed start, checked by hand so that a document without such an anchor
  // never compiles the pattern. RE2's \s is one of "\t\n\f\r ".
  constexpr std::string_view open = "<a";
  constexpr std::string_view href = "href=\"";
  if (text.size() < open.size() + 1 + href.size() || !text.starts_with(open)) return 0;
  if (std::string_view("\t\n\f\r ").find(text[open.size()]) == std::string_view::npos) return 0;
  if (text.substr(open.size() + 1, href.size()) != href) return 0;
  std::size_t begin = 0, end = 0;
  if (!anchorRe().match(text.data(), text.size(), 0, true, &begin, &end)) return 0;
  return end - begin;
}

bool isSafeLink(std::string_view link) {
  for (std::string_view path : validPaths) {
    if (link.starts_with(path)) {
      if (link.size() == path.size() || ascii::isalnum(link[path.size()])) return true;
    }
  }
  for (std::string_view prefix : validUris) {
    if (link.size() <= prefix.size() || !ascii::isalnum(link[prefix.size()])) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i)
      same = ascii::tolower(link[i]) == prefix[i];
    if (same) return true;
  }
  return false;
}

bool isRelativeLink(std::string_view link) {
  if (link.starts_with('#')) return true;
  if (link.size() >= 2 && link[0] == '/' && link[1] != '/') return true;
  if (link == "/") return true;
  return link.starts_with("./") || link.starts_with("../");
}

std::pair<bool, std::ptrdiff_t> findHtmlTagPos(std::string_view tag, std::string_view tagname) {
  if (!tag.empty() && tag[0] != '<') return {false, -1};
  std::size_t i = 1;
  while (i < tag.size() && ascii::isspace(tag[i])) ++i;
  if (i < tag.size() && tag[i] == '/') ++i;
  while (i < tag.size() && ascii::isspace(tag[i])) ++i;
  for (std::size_t j = 0; j < tagname.size() && i < tag.size(); ++j, ++i) {
    unsigned char b = static_cast<unsigned char>(tag[i]);
    if (b >= 128 || ascii::tolower(tag[i]) != ascii::tolower(tagname[j])) return {false, -1};
  }
  if (i >= tag.size()) return {false, -1};
  std::size_t close = skipUntilCharIgnoreQuotes(tag, i, '>');
  if (close > i) return {true, static_cast<std::ptrdiff_t>(close)};
  return {false, -1};
}

void attrEscape(Buffer& out, std::string_view src) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    if (c == '"' || c == '&' || c == '<' || c == '>') {
      out.append(src, run, i - run);
      escapeSingleChar(out, c);
      run = i + 1;
    }
  }
  out.append(src, run, src.size() - run);
}

void entityEscapeWithSkip(Buffer& out, std::string_view src,
                          const std::vector<std::pair<std::size_t, std::size_t>>& skip) {
  std::size_t done = 0;
  for (auto [start, end] : skip) {
    // Ranges out of order or past the end are clamped rather than trusted.
    if (end > src.size()) end = src.size();
    if (start < done) start = done;
    if (start > end) continue;
    attrEscape(out, src.substr(done, start - done));
    out.append(src, start, end - start);
    done = end;
  }
  attrEscape(out, src.substr(done));
}

namespace {

// The next named reference of 2 to 5 lowercase letters ("&amp;") at or after `pos`: its
// start and end in `*start` and `*end`. Checked by hand, since a pattern compiled for it cost
// a short run more than the rest of its link handling.
bool nextNamedEntity(std::string_view s, std::size_t pos, std::size_t* start, std::size_t* end) {
  while (pos < s.size()) {
    const void* amp = std::memchr(s.data() + pos, '&', s.size() - pos);
    if (amp == nullptr) return false;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(amp) - s.data());
    std::size_t letters = 0;
    while (letters < 6 && at + 1 + letters < s.size() && s[at + 1 + letters] >= 'a' &&
           s[at + 1 + letters] <= 'z') {
      ++letters;
    }
    if (letters >= 2 && letters <= 5 && at + 1 + letters < s.size() && s[at + 1 + letters] == ';') {
      *start = at;
      *end = at + letters + 2;
      return true;
    }
    pos = at + 1;
  }
  return false;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> htmlEntityRanges(std::string_view src) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t pos = 0, start = 0, end = 0;
  while (nextNamedEntity(src, pos, &start, &end)) {
    ranges.emplace_back(start, end);
    pos = end;
  }
  return ranges;
}

bool linkEndsWithEntity(std::string_view link, std::size_t length) {
  if (length > link.size()) length = link.size();
  std::string_view head = link.substr(0, length);
  std::size_t pos = 0, lastEnd = 0, start = 0;
  bool found = false;
  while (nextNamedEntity(head, pos, &start, &lastEnd)) {
    found = true;
    pos = lastEnd;
  }
  return found && lastEnd == length;
}

}  // namespace markdown::detail
