// The terminal renderer's span output: emphasis, links, code spans, raw tags, footnote marks.
#include <string>

#include "ansi_internal.h"
#include "entities.h"
#include "html.h"
#include "markdown/ansi.h"

namespace markdown {
namespace {

using detail::appendDecoded;

void styled(Buffer& out, char n, std::string_view c, std::string_view text) {
  AnsiColor(out, n, c);
  appendDecoded(out, text);
  AnsiColor(out, '0', "0");
}

bool isHtmlTag(std::string_view tag, std::string_view tagname) {
  return detail::findHtmlTagPos(tag, tagname).first;
}

}  // namespace

void Ansi::Emphasis(Buffer& out, std::string_view text) {
  if (text.empty()) return;
  styled(out, '0', "35", text);
}

void Ansi::DoubleEmphasis(Buffer& out, std::string_view text) { styled(out, '1', "35", text); }

void Ansi::TripleEmphasis(Buffer& out, std::string_view text) { styled(out, '1', "31", text); }

void Ansi::StrikeThrough(Buffer& out, std::string_view text) { styled(out, '9', "30", text); }

void Ansi::CodeSpan(Buffer& out, std::string_view text) { appendDecoded(out, text); }

void Ansi::Link(Buffer& out, std::string_view link, std::string_view, std::string_view content) {
  if ((flags & ANSI_SKIP_LINKS) || ((flags & ANSI_SAFELINK) && !detail::isSafeLink(link))) {
    appendDecoded(out, content);
    return;
  }
  // The destination is never shown, so no absolute prefix is written for it either.
  styled(out, '0', "34", content);
}

void Ansi::AutoLink(Buffer& out, std::string_view link, std::int64_t kind) {
  const auto entities = detail::htmlEntityRanges(link);
  const bool unsafe = (flags & ANSI_SAFELINK) && !detail::isSafeLink(link);
  if (!unsafe || kind == LINK_TYPE_EMAIL) maybeWriteAbsolutePrefix(out, link);
  detail::entityEscapeWithSkip(out, link, entities);
}

void Ansi::maybeWriteAbsolutePrefix(Buffer& out, std::string_view link) const {
  if (parameters.AbsolutePrefix.empty() || !detail::isRelativeLink(link) || link.starts_with('.')) {
    return;
  }
  out += parameters.AbsolutePrefix;
  if (!link.starts_with('/')) out += '/';
}

void Ansi::Image(Buffer&, std::string_view, std::string_view, std::string_view) {}

void Ansi::LineBreak(Buffer&) {}

void Ansi::RawHtmlTag(Buffer& out, std::string_view tag) {
  if ((flags & ANSI_SKIP_HTML) || ((flags & ANSI_SKIP_STYLE) && isHtmlTag(tag, "style")) ||
      ((flags & ANSI_SKIP_LINKS) && isHtmlTag(tag, "a")) ||
      ((flags & ANSI_SKIP_IMAGES) && isHtmlTag(tag, "img"))) {
    return;
  }
  out += tag;
}

void Ansi::FootnoteRef(Buffer& out, std::string_view ref, std::int64_t id) {
  out += ref;
  AnsiColor(out, '1', "33");
  out += std::to_string(id);
  AnsiColor(out, '0', "0");
}

}  // namespace markdown
