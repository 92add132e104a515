#include "html.h"

namespace markdown::detail {
// Placeholders until the link checks land.
bool isSafeLink(std::string_view) { return false; }
bool isRelativeLink(std::string_view) { return false; }
std::pair<bool, std::ptrdiff_t> findHtmlTagPos(std::string_view, std::string_view) {
  return {false, -1};
}
void attrEscape(Buffer& out, std::string_view src) { out += src; }
void entityEscapeWithSkip(Buffer& out, std::string_view src,
                          const std::vector<std::pair<std::size_t, std::size_t>>&) {
  out += src;
}
std::vector<std::pair<std::size_t, std::size_t>> htmlEntityRanges(std::string_view) { return {}; }
bool linkEndsWithEntity(std::string_view, std::size_t) { return false; }
}  // namespace markdown::detail
