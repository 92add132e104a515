// Caret notation for control characters in text that came from outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// Appends `text` to `out` with every control character shown in caret notation, so that
/// outside text (file names, import paths, server messages) cannot drive a terminal:
/// C0 controls as "^@".."^_" (ESC as "^["), DEL as "^?", and C1 controls (U+0080..U+009F in
/// UTF-8, or a stray byte 0x80..0x9F outside a valid sequence) as "^[" and the value minus 0x40.
/// TAB is kept; LF is kept only when `keepNewline` is set. Other bytes are copied unchanged.
void appendCaret(std::string& out, std::string_view text, bool keepNewline = false);

/// The offset of the first character at or after `from` that appendCaret(text, keepNewline)
/// would change, or std::string_view::npos when there is none.
std::size_t findCaret(std::string_view text, std::size_t from = 0, bool keepNewline = false);

/// Appends `text` to `out` with every ESC byte shown as "^[" and every other byte unchanged:
/// for outside text in a stream whose ESC bytes must all be the writer's own, as in the
/// Markdown renderer's output before its final filter.
void appendEscShown(std::string& out, std::string_view text);

/// `text` in caret notation, newlines included.
std::string caret(std::string_view text);

}  // namespace text
