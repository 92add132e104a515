// The terminal renderer's span output: emphasis, links, code spans, raw tags, footnote marks.
#include <string>

#include "ansi_internal.h"
#include "entities.h"
#include "html.h"
#include "markdown/ansi.h"
#include "text/caret.h"

namespace markdown {
namespace {

using detail::appendDecoded;

// Only the first member of findHtmlTagPos's pair is used, as a yes or no on whether `tag` is a
// `tagname` tag.
bool isHtmlTag(std::string_view tag, std::string_view tagname) {
  return detail::findHtmlTagPos(tag, tagname).first;
}

}  // namespace

void Ansi::Emphasis(Buffer& out, std::string_view text) {
  // Empty emphasis writes nothing, not even its style codes; the other emphasis kinds below style
  // their text even when it is empty.
  if (text.empty()) return;
  writeStyled(out, AnsiStyle::Emphasis, text);
}

void Ansi::DoubleEmphasis(Buffer& out, std::string_view text) {
  writeStyled(out, AnsiStyle::DoubleEmphasis, text);
}

void Ansi::TripleEmphasis(Buffer& out, std::string_view text) {
  writeStyled(out, AnsiStyle::TripleEmphasis, text);
}

void Ansi::StrikeThrough(Buffer& out, std::string_view text) {
  writeStyled(out, AnsiStyle::StrikeThrough, text);
}

void Ansi::CodeSpan(Buffer& out, std::string_view text) { detail::appendSourceDecoded(out, text); }

void Ansi::Link(Buffer& out, std::string_view link, std::string_view, std::string_view content) {
  // With links skipped, or with ANSI_SAFELINK set and a destination that fails isSafeLink, only
  // the decoded content is written, without the link style.
  if ((flags & ANSI_SKIP_LINKS) || ((flags & ANSI_SAFELINK) && !detail::isSafeLink(link))) {
    appendDecoded(out, content);
    return;
  }
  // The destination is never shown, so no absolute prefix is written for it either.
  writeStyled(out, AnsiStyle::LinkText, content);
}

void Ansi::AutoLink(Buffer& out, std::string_view link, std::int64_t kind) {
  // `shown` may view this buffer, so it must live until entityEscapeWithSkip has written the text.
  Buffer escShown;  // the link with its ESC bytes shown, made only when it has any
  std::string_view shown = link;
  if (link.find('\x1b') != std::string_view::npos) {
    text::appendEscShown(escShown, link);
    shown = escShown;
  }
  // Entity ranges are found in the ESC-shown text, because that is the text whose offsets
  // entityEscapeWithSkip walks.
  const auto entities = detail::htmlEntityRanges(shown);
  const bool unsafe = (flags & ANSI_SAFELINK) && !detail::isSafeLink(link);
  // The safety test uses the raw link, and an email autolink still gets the prefix even when it
  // fails that test.
  if (!unsafe || kind == LINK_TYPE_EMAIL) maybeWriteAbsolutePrefix(out, link);
  detail::entityEscapeWithSkip(out, shown, entities);
}

void Ansi::maybeWriteAbsolutePrefix(Buffer& out, std::string_view link) const {
  if (parameters.AbsolutePrefix.empty() || !detail::isRelativeLink(link) || link.starts_with('.')) {
    return;
  }
  text::appendEscShown(out, parameters.AbsolutePrefix);
  if (!link.starts_with('/')) out += '/';
}

void Ansi::Image(Buffer&, std::string_view, std::string_view, std::string_view) {}

void Ansi::LineBreak(Buffer&) {}

void Ansi::RawHtmlTag(Buffer& out, std::string_view tag) {
  // A raw tag is dropped for ANSI_SKIP_HTML, or when it is a style, a or img tag and the matching
  // skip flag is set; otherwise it is written with its ESC bytes shown.
  if ((flags & ANSI_SKIP_HTML) || ((flags & ANSI_SKIP_STYLE) && isHtmlTag(tag, "style")) ||
      ((flags & ANSI_SKIP_LINKS) && isHtmlTag(tag, "a")) ||
      ((flags & ANSI_SKIP_IMAGES) && isHtmlTag(tag, "img"))) {
    return;
  }
  text::appendEscShown(out, tag);
}

void Ansi::FootnoteRef(Buffer& out, std::string_view ref, std::int64_t id) {
  // The reference text comes first, then the numeric id in the footnote style, then a reset so
  // that the style stops after the number.
  text::appendEscShown(out, ref);
  writeStyle(out, AnsiStyle::FootnoteRef);
  out += std::to_string(id);
  writeStyle(out, AnsiStyle::Reset);
}

}  // namespace markdown
