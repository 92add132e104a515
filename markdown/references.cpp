// Reference definitions: link and footnote definitions taken out of the raw text by the first
// pass, their lookup (the caller's override first), and the id cleaner `slugify`.
//
// These scanners run before line ends are normalised and tabs expanded, so they accept LF, CR
// and CR LF as line ends and tabs as spacing.
#include <utf8proc.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "parser.h"
#include "text/caret.h"

namespace markdown::detail {

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isTitleOpen(char c) { return c == '\'' || c == '"' || c == '('; }
bool isTitleClose(char c) { return c == '\'' || c == '"' || c == ')'; }

// The id as a map key: lower-cased code point by code point with Unicode's simple mappings.
// Bytes that are not valid UTF-8 are kept as they are.
std::string refKey(std::string_view id) {
  std::string key;
  key.reserve(id.size());
  std::size_t i = 0;
  while (i < id.size()) {
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c < 0x80) {
      key.push_back(ascii::tolower(id[i]));
      ++i;
      continue;
    }
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t len =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(id.data() + i),
                         static_cast<utf8proc_ssize_t>(id.size() - i), &cp);
    if (len <= 0) {
      key.push_back(id[i]);
      ++i;
      continue;
    }
    utf8proc_uint8_t enc[4];
    utf8proc_ssize_t encLen = utf8proc_encode_char(utf8proc_tolower(cp), enc);
    key.append(reinterpret_cast<const char*>(enc), static_cast<std::size_t>(encLen));
    i += static_cast<std::size_t>(len);
  }
  return key;
}

/// Offsets found by scanLinkRef; lineEnd 0 means the text is no definition.
struct linkRefScan {
  std::size_t linkOffset = 0, linkEnd = 0;
  std::size_t titleOffset = 0, titleEnd = 0;
  std::size_t lineEnd = 0;
};

/// Scans a link definition's destination and optional title, starting at the destination
/// (offset `i` of `data`). The end is the offset of the definition's final line end, not past
/// it.
linkRefScan scanLinkRef(std::string_view data, std::size_t i) {
  const std::size_t n = data.size();
  linkRefScan s;

  bool angled = false;
  if (i < n && data[i] == '<') {
    angled = true;
    ++i;
  }
  if (i >= n) return {};
  s.linkOffset = i;
  while (i < n && !isBlank(data[i]) && !isLineEnd(data[i])) ++i;
  s.linkEnd = i;
  if (angled && s.linkEnd > s.linkOffset && data[s.linkEnd - 1] == '>') --s.linkEnd;

  while (i < n && isBlank(data[i])) ++i;
  if (i < n && !isLineEnd(data[i]) && !isTitleOpen(data[i])) return {};

  if (i >= n || isLineEnd(data[i])) s.lineEnd = i;
  if (i + 1 < n && data[i] == '\r' && data[i + 1] == '\n') ++s.lineEnd;

  // A title may stand on the line after the destination.
  if (s.lineEnd > 0) {
    i = s.lineEnd + 1;
    while (i < n && isBlank(data[i])) ++i;
  }

  if (i + 1 < n && isTitleOpen(data[i])) {
    ++i;
    s.titleOffset = i;
    while (i < n && !isLineEnd(data[i])) ++i;
    if (i + 1 < n && data[i] == '\n' && data[i + 1] == '\r') {
      s.titleEnd = i + 1;
    } else {
      s.titleEnd = i;
    }
    // Step back over trailing blanks to the closing delimiter, if any.
    --i;
    while (i > s.titleOffset && isBlank(data[i])) --i;
    if (i > s.titleOffset && isTitleClose(data[i])) {
      s.lineEnd = s.titleEnd;
      s.titleEnd = i;
    }
  }
  return s;
}

/// What scanFootnote found: the contents (always ending in LF), where they start, the offset
/// after the last consumed line, and whether they span several lines.
struct footnoteScan {
  std::size_t blockStart = 0, blockEnd = 0;
  std::string contents;
  bool hasBlock = false;
};

/// Scans a footnote's contents from offset `i`: its first line, then every following line
/// indented by a tab or `indentSize` spaces, with blank lines between them. Lines split at LF.
footnoteScan scanFootnote(std::string_view data, std::size_t i, int indentSize) {
  const std::size_t n = data.size();
  const std::size_t indentWidth = static_cast<std::size_t>(indentSize);
  footnoteScan s;

  while (i < n && data[i] == ' ') ++i;
  s.blockStart = i;
  while (i < n && data[i] != '\n') ++i;
  if (i < n) ++i;
  s.contents.append(data.substr(s.blockStart, i - s.blockStart));

  bool blankBefore = false;
  while (i < n) {
    std::size_t lineEnd = i;
    bool blank = true;
    while (lineEnd < n && data[lineEnd] != '\n') {
      if (!isBlank(data[lineEnd])) blank = false;
      ++lineEnd;
    }
    if (lineEnd < n) ++lineEnd;

    if (blank) {
      blankBefore = true;
      i = lineEnd;
      continue;
    }

    std::size_t indent = 0;
    if (data[i] == '\t') {
      indent = 1;
    } else {
      std::size_t spaces = 0;
      while (spaces < indentWidth && i + spaces < n && data[i + spaces] == ' ') ++spaces;
      if (spaces == indentWidth) indent = indentWidth;
    }
    if (indent == 0) break;  // the note ends before this line

    if (blankBefore) {
      s.contents.push_back('\n');
      blankBefore = false;
    }
    s.hasBlock = true;
    s.contents.append(data.substr(i + indent, lineEnd - i - indent));
    i = lineEnd;
  }

  if (s.contents.empty() || s.contents.back() != '\n') s.contents.push_back('\n');
  s.blockEnd = i;
  return s;
}

}  // namespace

std::size_t isReference(parser& p, std::string_view data, int tabSize) {
  const std::size_t n = data.size();
  if (n < 4) return 0;

  std::size_t i = 0;
  while (i < 3 && data[i] == ' ') ++i;
  if (data[i] != '[') return 0;
  ++i;

  bool footnote = false;
  if ((p.flags & EXTENSION_FOOTNOTES) && i < n && data[i] == '^') {
    footnote = true;
    ++i;
  }
  const std::size_t idOffset = i;
  while (i < n && data[i] != ']' && !isLineEnd(data[i])) ++i;
  if (i >= n || data[i] != ']') return 0;
  const std::size_t idEnd = i;
  ++i;
  if (i >= n || data[i] != ':') return 0;
  ++i;

  // The destination (or the note) may start on the next line.
  while (i < n && isBlank(data[i])) ++i;
  if (i < n && isLineEnd(data[i])) {
    ++i;
    if (i < n && data[i] == '\n' && data[i - 1] == '\r') ++i;
  }
  while (i < n && isBlank(data[i])) ++i;
  if (i >= n) return 0;

  reference ref;
  std::size_t lineEnd = 0;
  if (footnote) {
    footnoteScan s = scanFootnote(data, i, tabSize);
    lineEnd = s.blockEnd;
    ref.noteId = 1;
    ref.hasBlock = s.hasBlock;
    ref.link = std::string(data.substr(idOffset, idEnd - idOffset));
    ref.title = std::move(s.contents);
  } else {
    linkRefScan s = scanLinkRef(data, i);
    if (s.lineEnd == 0) return 0;
    lineEnd = s.lineEnd;
    ref.link = std::string(data.substr(s.linkOffset, s.linkEnd - s.linkOffset));
    if (s.titleEnd > s.titleOffset) {
      ref.title = std::string(data.substr(s.titleOffset, s.titleEnd - s.titleOffset));
    }
  }

  p.refs.insert_or_assign(refKey(data.substr(idOffset, idEnd - idOffset)), std::move(ref));
  return lineEnd;
}

reference* getRef(parser& p, std::string_view id) {
  if (p.refOverride) {
    auto [found, overrides] = p.refOverride(id);
    if (overrides) {
      if (!found) return nullptr;
      // Kept in the parser so the pointer stays valid for the rest of the conversion.
      reference& ref = p.madeRefs.emplace_back();
      ref.link = std::move(found->Link);
      ref.title = std::move(found->Title);
      // Shown unrendered as a link's text: its ESC bytes are shown as "^[" like the document's.
      text::appendEscShown(ref.text, found->Text);
      return &ref;
    }
  }
  if (p.refs.empty()) return nullptr;
  auto it = p.refs.find(refKey(id));
  return it == p.refs.end() ? nullptr : &it->second;
}

std::string slugify(std::string_view in) {
  if (in.empty()) return {};
  std::string out;
  out.reserve(in.size());
  bool sym = false;
  for (char c : in) {
    if (ascii::isalnum(c)) {
      out.push_back(c);
      sym = false;
    } else if (!sym) {
      out.push_back('-');
      sym = true;
    }
  }
  std::size_t a = out.find_first_not_of('-');
  if (a == std::string::npos) return "-";
  std::size_t b = out.find_last_not_of('-');
  return out.substr(a, b - a + 1);
}

}  // namespace markdown::detail
