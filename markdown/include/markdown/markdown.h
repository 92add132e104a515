// The Markdown parser's entry point, its extension bits and reference overrides.
#pragma once

#include <cstdint>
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
/// gives an empty result.
std::string MarkdownOptions(std::string_view input, Renderer* renderer, const Options& opts);

}  // namespace markdown
