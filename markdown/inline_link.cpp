// Links, images, footnote references ("[") and angle-bracket spans ("<"): autolinks, raw tags
// and comments.
#include <algorithm>
#include <string>
#include <string_view>

#include "inline_memo.h"
#include "parser.h"

namespace markdown::detail {

namespace {

enum linkType { linkNormal, linkImg, linkDeferredFootnote, linkInlineFootnote };

/// Whether an id of `rawLength` source bytes can name a record at all. Ids are compared
/// lower-cased, which shrinks a character to no less than a third of its bytes, and the
/// link-text form may drop up to half of its bytes (line ends after spaces). Without an override
/// a longer id cannot match, so the lookup (and building the id) is skipped.
bool idMayMatch(parser& p, std::size_t rawLength) {
  if (p.refOverride) return true;
  if (p.refKeyMax < 0) {
    std::size_t longest = 0;
    for (const auto& [key, ref] : p.refs) longest = std::max(longest, key.size());
    p.refKeyMax = static_cast<std::ptrdiff_t>(longest);
  }
  return rawLength <= 6 * static_cast<std::size_t>(p.refKeyMax) + 6;
}

/// Link text used as an id: each LF becomes a space, or goes when a space precedes it.
std::string idFromText(std::string_view text) {
  std::string id;
  id.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      id.push_back(text[i]);
    } else if (i == 0 || text[i - 1] != ' ') {
      id.push_back(' ');
    }
  }
  return id;
}

reference* lookup(parser& p, std::string_view text, bool hasNl) {
  if (!idMayMatch(p, text.size())) return nullptr;
  if (!hasNl) return getRef(p, text);
  std::string id = idFromText(text);
  return getRef(p, id);
}

}  // namespace

void unescapeText(Buffer& out, std::string_view src) {
  std::size_t i = 0;
  while (i < src.size()) {
    std::size_t run = src.find('\\', i);
    if (run == npos) run = src.size();
    out.append(src, i, run - i);
    if (run + 1 < src.size()) out += src[run + 1];
    i = run + 2;
  }
}

// The link whose text runs from the "[" at `offset` to its closing bracket at `close`.
// Kept out of line: most "[" close nothing, and linkIn answers those without its set-up.
[[gnu::noinline]] static std::size_t linkTo(parser& p, Buffer& out, spanFrame& f,
                                            std::size_t offset, linkType type, std::size_t close) {
  const std::string_view data = f.data;
  std::string_view t = data.substr(offset);
  const std::size_t n = t.size();
  const bool isNote = type == linkDeferredFootnote || type == linkInlineFootnote;
  const std::size_t textStart = type == linkDeferredFootnote ? 2 : 1;
  const std::size_t txtE = close - offset;
  const bool textHasNl = f.next(spanFrame::kNewline, offset + textStart) < close;

  std::size_t i = txtE + 1;
  if (i < n) i = f.next(spanFrame::kNotIsspace, offset + i) - offset;

  std::string_view dest, title, alt;
  std::string noteName;
  reference* ref = nullptr;
  std::size_t consumed = 0;

  // A note is always a bare "[^id]" or "^[text]": it has no destination or second bracket
  // that could stand in for its record.
  if (!isNote && i < n && t[i] == '(') {
    // Inline form: "(" destination, optional title, ")".
    const std::size_t paren = i;
    i = f.next(spanFrame::kNotIsspace, offset + i + 1) - offset;
    std::size_t linkB = i;
    std::size_t quote = f.next(spanFrame::kUnescapedQuote, offset + linkB);
    std::size_t shut = f.closeParen(offset + paren);
    std::size_t stop = std::min(quote, shut == npos ? data.size() : shut);
    if (stop >= data.size()) return 0;
    std::size_t linkE = stop - offset;

    if (t[linkE] == ')') {
      consumed = linkE + 1;
    } else {
      std::size_t titleB = linkE + 1;
      std::size_t end = f.next(spanFrame::kUnescapedCloseParen, offset + titleB);
      if (end >= data.size()) return 0;
      end -= offset;
      consumed = end + 1;
      std::size_t titleE = end - 1;
      while (titleE > titleB && ascii::isspace(t[titleE])) --titleE;
      if (isQuote(t[titleE])) {
        if (titleE > titleB) title = t.substr(titleB, titleE - titleB);
      } else {
        linkE = end;
      }
    }

    while (linkE > linkB && ascii::isspace(t[linkE - 1])) --linkE;
    if (linkB < n && t[linkB] == '<') ++linkB;
    if (linkE > 0 && t[linkE - 1] == '>') --linkE;
    if (linkE > linkB) dest = t.substr(linkB, linkE - linkB);
  } else if (!isNote && i + 1 < n && t[i] == '[' && t[i + 1] != '^') {
    // Reference form: "[text][id]", or "[text][]" with the text as id.
    std::size_t idEnd = f.next(spanFrame::kCloseBracket, offset + i + 1);
    if (idEnd >= data.size()) return 0;
    idEnd -= offset;
    std::string_view id = t.substr(i + 1, idEnd - i - 1);
    bool hasNl = false;
    bool emptyId = id.empty();
    if (emptyId) {
      id = t.substr(1, txtE - 1);
      hasNl = textHasNl;
    }
    ref = lookup(p, id, hasNl);
    if (ref == nullptr) return 0;
    dest = ref->link;
    title = ref->title;
    if (emptyId && !textHasNl) alt = ref->text;
    consumed = idEnd + 1;
  } else {
    // Shortcut form: the text itself is the id.
    std::string_view id = t.substr(textStart, txtE - textStart);
    bool hasNl = false;
    if (textHasNl) {
      id = t.substr(1, txtE - 1);
      hasNl = true;
    }
    if (type == linkInlineFootnote) {
      reference& note = p.madeRefs.emplace_back();
      note.noteId = static_cast<std::int64_t>(p.notes.size()) + 1;
      note.title = hasNl ? idFromText(id) : std::string(id);
      if (note.title.empty()) {
        note.link = "footnote-" + std::to_string(note.noteId);
      } else {
        note.link = slugify(note.title);
        if (note.link.size() > 16) note.link.resize(16);
      }
      p.notes.push_back(&note);
      ref = &note;
    } else {
      ref = lookup(p, id, hasNl);
      if (ref == nullptr) return 0;
      if (type == linkDeferredFootnote) {
        ref->noteId = static_cast<std::int64_t>(p.notes.size()) + 1;
        p.notes.push_back(ref);
      }
      dest = ref->link;
      title = ref->title;
    }
    consumed = txtE + 1;
  }

  if (type == linkDeferredFootnote || type == linkInlineFootnote) {
    // A note's text is rendered where the footnotes are listed, not here.
    if (type == linkInlineFootnote && !out.empty() && out.back() == '^') out.pop_back();
    p.r->FootnoteRef(out, ref->link, ref->noteId);
    return consumed;
  }

  // An empty destination refuses the link before its text is rendered: a refused link's text is
  // parsed again as ordinary text.
  Buffer link;
  if (!dest.empty()) unescapeText(link, dest);
  if (link.empty()) return 0;

  if (type == linkImg) {
    std::string_view imageAlt;
    if (txtE > 1) imageAlt = t.substr(1, txtE - 1);
    if (!out.empty() && out.back() == '!') out.pop_back();
    p.r->Image(out, link, title, imageAlt);
    return consumed;
  }

  Buffer content;
  if (txtE > 1) {
    const std::size_t notesBefore = p.notes.size();
    const bool wasInside = p.insideLink;
    p.insideLink = true;
    p.inlineSpans(content, t.substr(1, txtE - 1));
    p.insideLink = wasInside;
    if (content.empty()) {
      // Notes met in text that is thrown away would be listed without a reference.
      p.notes.resize(notesBefore);
      return 0;
    }
  } else {
    return 0;
  }
  p.r->Link(out, link, title, alt.empty() ? std::string_view(content) : alt);
  return consumed;
}

static std::size_t linkIn(parser& p, Buffer& out, spanFrame& f, std::size_t offset) {
  const std::string_view data = f.data;
  const std::size_t n = data.size() - offset;
  const bool footnotes = (p.flags & EXTENSION_FOOTNOTES) != 0;
  const bool caretAfter = n > 1 && data[offset + 1] == '^';
  const char before = offset > 0 ? data[offset - 1] : '\0';

  // Inside link text only a "[" right after "[" or a deferred note stays text.
  if (p.insideLink && (before == '[' || caretAfter)) return 0;

  linkType type = linkNormal;
  if (footnotes && caretAfter) {
    type = linkDeferredFootnote;
  } else if (before == '!') {
    type = linkImg;
  } else if (footnotes && before == '^') {
    type = linkInlineFootnote;
  }

  // The closing bracket, counting nested brackets; a bracket after a backslash is no bracket.
  const std::size_t textStart = type == linkDeferredFootnote ? 2 : 1;
  const std::size_t close = f.closeBracket(offset);
  if (close == npos || close < offset + textStart) return 0;
  return linkTo(p, out, f, offset, type, close);
}

std::size_t link(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  return withFrame(p, data, [&](spanFrame& f) { return linkIn(p, out, f, offset); });
}

namespace {

/// Length through the ">" of an e-mail address whose "@" starts `s`, or 0.
std::size_t isMailtoAutoLink(std::string_view s) {
  int ats = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (ascii::isalnum(c) || c == '-' || c == '.' || c == '_') continue;
    if (c == '@') {
      ++ats;
    } else if (c == '>') {
      return ats == 1 ? i + 1 : 0;
    } else {
      return 0;
    }
  }
  return 0;
}

/// Length of the tag or autolink at `offset` (a "<"), 0 for none; sets `kind`.
std::size_t tagLength(spanFrame& f, std::size_t offset, std::int64_t& kind) {
  std::string_view t = f.data.substr(offset);
  const std::size_t n = t.size();
  if (n < 3 || t[0] != '<') return 0;
  std::size_t i = t[1] == '/' ? 2 : 1;
  if (!ascii::isalnum(t[i])) return 0;
  kind = LINK_TYPE_NOT_AUTOLINK;

  while (i < n && (ascii::isalnum(t[i]) || t[i] == '.' || t[i] == '+' || t[i] == '-')) ++i;

  if (i < n && t[i] == '@') {
    if (std::size_t j = isMailtoAutoLink(t.substr(i)); j > 0) {
      kind = LINK_TYPE_EMAIL;
      return i + j;
    }
  }
  if (i > 2 && i < n && t[i] == ':') {
    kind = LINK_TYPE_NORMAL;
    ++i;
  }
  if (i >= n) {
    kind = LINK_TYPE_NOT_AUTOLINK;
  } else if (kind == LINK_TYPE_NORMAL) {
    std::size_t j = f.next(spanFrame::kUnescapedUrlStop, offset + i) - offset;
    if (j >= n) return 0;
    if (j > i && t[j] == '>') return j + 1;
    kind = LINK_TYPE_NOT_AUTOLINK;
    i = j;
  }
  std::size_t gt = f.next(spanFrame::kGreater, offset + i);
  if (gt >= f.data.size()) return 0;
  return gt - offset + 1;
}

/// Length of the HTML comment at `offset`, or 0. The closing "-->" may share the opening's
/// second "-": "<!--->" is complete.
std::size_t inlineHTMLComment(spanFrame& f, std::size_t offset) {
  std::string_view t = f.data.substr(offset);
  if (t.size() < 5 || !t.starts_with("<!--")) return 0;
  std::size_t end = f.commentEnd(offset + 3);
  if (end == npos) return 0;
  return end - offset + 3;
}

}  // namespace

static std::size_t leftAngleIn(parser& p, Buffer& out, spanFrame& f, std::size_t offset) {
  const std::string_view data = f.data;
  std::int64_t kind = LINK_TYPE_NOT_AUTOLINK;
  std::size_t end = tagLength(f, offset, kind);
  if (std::size_t comment = inlineHTMLComment(f, offset); comment > 0) end = comment;
  if (end == 0) return 0;

  std::string_view t = data.substr(offset, end);
  if (kind != LINK_TYPE_NOT_AUTOLINK) {
    Buffer link;
    unescapeText(link, t.substr(1, end - 2));
    if (!link.empty()) p.r->AutoLink(out, link, kind);
    return end;
  }
  p.r->RawHtmlTag(out, t);
  return end;
}

std::size_t leftAngle(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  return withFrame(p, data, [&](spanFrame& f) { return leftAngleIn(p, out, f, offset); });
}

}  // namespace markdown::detail
