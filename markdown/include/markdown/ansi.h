// The terminal renderer: Markdown as text with ANSI colours, wrapped to a width.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/renderer.h"

namespace markdown {

// Renderer flags.
inline constexpr std::int64_t ANSI_SKIP_HTML = 0x1;
inline constexpr std::int64_t ANSI_SKIP_STYLE = 0x2;
inline constexpr std::int64_t ANSI_SKIP_IMAGES = 0x4;
inline constexpr std::int64_t ANSI_SKIP_LINKS = 0x8;
inline constexpr std::int64_t ANSI_SAFELINK = 0x10;
inline constexpr std::int64_t ANSI_USE_SMARTYPANTS = 0x20;
inline constexpr std::int64_t ANSI_SMARTYPANTS_FRACTIONS = 0x40;
inline constexpr std::int64_t ANSI_SMARTYPANTS_DASHES = 0x80;
inline constexpr std::int64_t ANSI_SMARTYPANTS_LATEX_DASHES = 0x100;
inline constexpr std::int64_t ANSI_SMARTYPANTS_ANGLED_QUOTES = 0x200;

struct AnsiRendererParameters {
  std::string AbsolutePrefix;
  std::string FootnoteAnchorPrefix;
  std::string FootnoteReturnLinkContents;
  std::string HeaderIDPrefix;
  std::string HeaderIDSuffix;
};

/// A terminal renderer for `width` columns with the ANSI_* `flags`.
std::unique_ptr<Renderer> AnsiRenderer(std::uint64_t width, std::int64_t flags);
std::unique_ptr<Renderer> AnsiRendererWithParameters(std::uint64_t width, std::int64_t flags,
                                                     AnsiRendererParameters params);

/// Splits `text` into lines of at most `width` bytes at white space (see the wrapper's
/// documentation in ansi.cpp for the exact rules).
std::vector<std::string> BreakLines(std::string_view text, std::uint64_t width);

}  // namespace markdown
