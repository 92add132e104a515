// Link checks and escaping helpers shared by the span parser and the terminal renderer.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/renderer.h"

namespace markdown::detail {

/// True when `link` begins with an accepted path or scheme.
bool isSafeLink(std::string_view link);
/// True for a fragment, absolute-path or dot-relative link.
bool isRelativeLink(std::string_view link);
/// (found, offset of the tag's closing ">") for a raw tag named `tagname`; (false, -1) if not.
std::pair<bool, std::ptrdiff_t> findHtmlTagPos(std::string_view tag, std::string_view tagname);
/// Appends `src` with '"', '&', '<' and '>' replaced by character references.
void attrEscape(Buffer& out, std::string_view src);
/// Appends `src`, escaping only outside the ascending [start, end) ranges in `skip`.
void entityEscapeWithSkip(Buffer& out, std::string_view src,
                          const std::vector<std::pair<std::size_t, std::size_t>>& skip);
/// The [start, end) ranges of every match of the character-reference pattern in `src`.
std::vector<std::pair<std::size_t, std::size_t>> htmlEntityRanges(std::string_view src);
/// True when the first `length` bytes of `link` end with a character reference.
bool linkEndsWithEntity(std::string_view link, std::size_t length);

}  // namespace markdown::detail
