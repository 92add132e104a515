// The Markdown parser's entry point, its extension bits and reference overrides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "markdown/renderer.h"

namespace markdown {

// Extension bits of Options::Extensions.
inline constexpr std::int64_t EXTENSION_NO_INTRA_EMPHASIS = 1;
inline constexpr std::int64_t EXTENSION_TABLES = 2;
inline constexpr std::int64_t EXTENSION_FENCED_CODE = 4;
inline constexpr std::int64_t EXTENSION_AUTOLINK = 8;
inline constexpr std::int64_t EXTENSION_STRIKETHROUGH = 16;
inline constexpr std::int64_t EXTENSION_LAX_HTML_BLOCKS = 32;
inline constexpr std::int64_t EXTENSION_SPACE_HEADERS = 64;
inline constexpr std::int64_t EXTENSION_HARD_LINE_BREAK = 128;
inline constexpr std::int64_t EXTENSION_TAB_SIZE_EIGHT = 256;
inline constexpr std::int64_t EXTENSION_FOOTNOTES = 512;
inline constexpr std::int64_t EXTENSION_NO_EMPTY_LINE_BEFORE_BLOCK = 1024;
inline constexpr std::int64_t EXTENSION_HEADER_IDS = 2048;
inline constexpr std::int64_t EXTENSION_TITLEBLOCK = 4096;
inline constexpr std::int64_t EXTENSION_AUTO_HEADER_IDS = 8192;
inline constexpr std::int64_t EXTENSION_BACKSLASH_LINE_BREAK = 16384;
inline constexpr std::int64_t EXTENSION_DEFINITION_LISTS = 32768;

/// The extension set lorix renders READMEs with, and md2ansi's default.
inline constexpr std::int64_t EXTENSION_SET_LORIX =
    EXTENSION_NO_INTRA_EMPHASIS | EXTENSION_TABLES | EXTENSION_FENCED_CODE | EXTENSION_AUTOLINK |
    EXTENSION_STRIKETHROUGH | EXTENSION_SPACE_HEADERS;
static_assert(EXTENSION_SET_LORIX == 95);

/// What a reference override answers for an id.
struct Reference {
  std::string Link;
  std::string Title;
  std::string Text;
};

/// Given a reference id: the record (or none) and whether the override applies at all.
using ReferenceOverrideFunc =
    std::function<std::pair<std::optional<Reference>, bool>(std::string_view id)>;

struct Options {
  std::int64_t Extensions = 0;
  ReferenceOverrideFunc ReferenceOverride;  // empty: absent
};

/// Parses `input` and returns the bytes that `renderer` produced for it. A null renderer
/// gives an empty result, and so does a conversion that fails (see ConvertMarkdown).
std::string MarkdownOptions(std::string_view input, Renderer* renderer, const Options& opts);

/// Why a conversion gave no document.
enum class ConversionError {
  OutputLimitExceeded,  // the renderer wrote more than OutputBudget allows
  InternalFault,        // a broken invariant of the parser: a fault of the library, not the input
};

/// A short description for a diagnostic: "output limit exceeded" or "internal error".
std::string_view ConversionErrorText(ConversionError error);

/// The most bytes the operations of one conversion of `inputSize` bytes may write, counted over
/// every buffer (content rendered into a separate buffer and then copied counts each time, but
/// for a table's cells and rows, which cannot nest and count once): four times the input plus
/// 16 MiB. A README renders to about its own size plus a few bytes per element, so no real one
/// comes near; a document made to multiply its size (thousands of rules, each as wide as the
/// terminal) stops here instead of growing towards gigabytes.
constexpr std::size_t OutputBudget(std::size_t inputSize) {
  constexpr std::size_t kConstant = std::size_t{16} << 20;
  constexpr std::size_t kFactor = 4;
  if (inputSize > (SIZE_MAX - kConstant) / kFactor) return SIZE_MAX;
  return kFactor * inputSize + kConstant;
}

/// As MarkdownOptions, but a failed conversion is reported: it stops as soon as the renderer's
/// output passes OutputBudget(input.size()), and on an internal fault of the parser.
std::expected<std::string, ConversionError> ConvertMarkdown(std::string_view input,
                                                            Renderer* renderer,
                                                            const Options& opts);

/// As ConvertMarkdown, but the conversion takes `input`'s buffer for its own work: a document
/// whose line ends, tabs or reference definitions need rewriting is rewritten there instead of
/// in a copy, so a large document is held once rather than twice. `input` is left valid but
/// unspecified. Capacity beyond the size spares a reallocation: one byte for a final line end,
/// and 3 more per tab (7 with EXTENSION_TAB_SIZE_EIGHT) when the document has tabs.
std::expected<std::string, ConversionError> ConvertMarkdownInPlace(std::string&& input,
                                                                   Renderer* renderer,
                                                                   const Options& opts);

}  // namespace markdown
