// Bare URLs (":" after a scheme), with the check that keeps an HTML anchor's visible URL from
// being linked a second time.
#include <string_view>

#include "html.h"
#include "inline_memo.h"
#include "parser.h"

namespace markdown::detail {

static std::size_t autoLinkIn(parser& p, Buffer& out, spanFrame& f, std::size_t offset) {
  const std::string_view data = f.data;

  // The URL may be the text of an anchor written in HTML: copy it through the closing tag.
  std::size_t less = f.lastLess(offset);
  std::size_t anchorStart = less == npos ? 0 : less;
  std::size_t offsetFromAnchor = offset - anchorStart;
  if (std::size_t m = f.anchorAt(anchorStart); m > offsetFromAnchor) {
    out.append(data, offset, m - offsetFromAnchor);
    return m - offsetFromAnchor;
  }

  // The scheme letters that NormalText has already written.
  std::size_t rewind = 0;
  while (rewind <= 6 && rewind < offset && ascii::isletter(data[offset - 1 - rewind])) ++rewind;
  if (rewind > 6) return 0;

  const std::size_t start = offset - rewind;
  std::string_view candidate = data.substr(start);
  if (!isSafeLink(candidate)) return 0;

  std::size_t linkEnd = f.next(spanFrame::kEndOfLink, offset) - start;

  // Trailing punctuation belongs to the sentence, not the URL.
  auto last = [&] { return candidate[linkEnd - 1]; };
  auto escaped = [&] { return candidate[linkEnd - 2] == '\\'; };
  if ((last() == '.' || last() == ',') && !escaped()) --linkEnd;
  if (last() == ';' && !escaped() && !linkEndsWithEntity(candidate, linkEnd)) --linkEnd;
  // A closing quote always stays; ")", "]" and "}" go when an opener on the line is still open.
  char closer = last();
  if ((closer == ')' || closer == ']' || closer == '}') &&
      f.closerHasOpener(start + linkEnd - 1, closer)) {
    --linkEnd;
  }

  if (out.size() >= rewind) out.resize(out.size() - rewind);
  Buffer link;
  unescapeText(link, candidate.substr(0, linkEnd));
  if (!link.empty()) p.r->AutoLink(out, link, LINK_TYPE_NORMAL);
  return linkEnd - rewind;
}

std::size_t autoLink(parser& p, Buffer& out, std::string_view data, std::size_t offset) {
  if (p.insideLink) return 0;
  if (data.size() - offset < 3 || data[offset + 1] != '/' || data[offset + 2] != '/') return 0;
  return withFrame(p, data, [&](spanFrame& f) { return autoLinkIn(p, out, f, offset); });
}

}  // namespace markdown::detail
