// Decoding of HTML character references, as HTML decodes them in text.
#pragma once

#include <cstddef>
#include <string_view>

#include "markdown/renderer.h"
#include "text/utf8.h"

namespace markdown::detail {

/// Appends `text` to `out` with every character reference replaced by the characters it
/// stands for: named references (longest match, legacy names without ";" included), decimal
/// and hexadecimal references (windows-1252 for 0x80-0x9F, U+FFFD for 0, surrogates and values
/// past U+10FFFF; a reference to ESC becomes the caret form "^["). Anything else, invalid
/// UTF-8 and raw ESC bytes included, is copied unchanged.
void appendDecoded(Buffer& out, std::string_view text);

/// Decodes the reference at the start of `text` (which begins with "&") into `out`; answers the
/// bytes it consumed, or 0 (writing nothing) when no reference starts there.
std::size_t decodeReference(Buffer& out, std::string_view text);

/// The value of the named reference `name` (without "&", with its ";" if any); empty if unknown.
std::string_view namedReference(std::string_view name);

using text::appendUtf8;

}  // namespace markdown::detail
