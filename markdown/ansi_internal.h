// Pieces of the terminal renderer shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/ansi.h"

namespace markdown::detail {

/// Writes "\n" unless `out` is empty, so blocks are separated and the document opens without one.
void doubleSpace(Buffer& out);

/// Shows every control character of `out` in caret notation, except TAB, LF and an ESC that
/// begins a sequence of ANSI_STYLES; those are kept, or removed when `keepStyles` is false.
void filterControls(Buffer& out, bool keepStyles);

/// Appends the document's own `text` decoded (entities.h), with every raw ESC byte shown as
/// "^[": text from the source enters the output only through this or text::appendEscShown.
void appendSourceDecoded(Buffer& out, std::string_view text);

/// True when `cp` has the Unicode White_Space property.
bool isWhiteSpace(char32_t cp);

/// BreakLines taken strictly word by word, without the step that takes the plain words of a
/// line at once: what BreakLines must equal.
std::vector<std::string> breakLinesWordByWord(std::string_view s, std::uint64_t width);

// ---- Smart punctuation (smartypants.cpp) ----

/// The quote state of one Smartypants call.
struct smartypantsData {
  bool inSingleQuote = false;
  bool inDoubleQuote = false;
};

/// Writes the replacement for the trigger byte text[0] and answers the bytes consumed after it.
using smartCallback = std::size_t (*)(Buffer& out, smartypantsData& data, char previousChar,
                                      std::string_view text);

/// One callback per byte value; null means the byte is plain text.
struct smartypantsRenderer {
  std::array<smartCallback, 256> callbacks{};
};

/// The table for the renderer flag word `flags`; built once per renderer.
std::shared_ptr<const smartypantsRenderer> makeSmartypantsTable(std::int64_t flags);

}  // namespace markdown::detail
