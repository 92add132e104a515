// The terminal renderer: Markdown as text with ANSI colours, wrapped to a width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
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
/// The document is written without any style sequence: the same text, line breaks and layout
/// as with colour (wrapping counts the sequences as if they were there), every style left out.
inline constexpr std::int64_t ANSI_NO_COLOR = 0x400;

/// The elements the renderer styles. Every style ends with Reset, which ends all attributes.
enum class AnsiStyle : std::uint8_t {
  Reset,
  Header,          // headers and the title block
  DefinitionTerm,  // a term of a definition list
  FootnoteItem,
  FootnoteRef,  // the number of a footnote reference
  Emphasis,
  DoubleEmphasis,
  TripleEmphasis,
  StrikeThrough,
  LinkText,
};

struct AnsiStyleSequence {
  AnsiStyle style;
  std::string_view sequence;  // ESC "[" n ";" c "m", as AnsiColor writes it
};

/// Every escape sequence the renderer writes, one row per element in AnsiStyle's order. The
/// final filter of a document lets an ESC through only at the start of one of these.
inline constexpr std::array<AnsiStyleSequence, 10> ANSI_STYLES = {{
    {AnsiStyle::Reset, "\x1b[0;0m"},
    {AnsiStyle::Header, "\x1b[1;33m"},          // bold yellow
    {AnsiStyle::DefinitionTerm, "\x1b[0;33m"},  // yellow
    {AnsiStyle::FootnoteItem, "\x1b[0;33m"},
    {AnsiStyle::FootnoteRef, "\x1b[1;33m"},
    {AnsiStyle::Emphasis, "\x1b[0;35m"},        // magenta
    {AnsiStyle::DoubleEmphasis, "\x1b[1;35m"},  // bold magenta
    {AnsiStyle::TripleEmphasis, "\x1b[1;31m"},  // bold red
    {AnsiStyle::StrikeThrough, "\x1b[9;30m"},   // crossed out, black
    {AnsiStyle::LinkText, "\x1b[0;34m"},        // blue
}};

/// The sequence that starts `style`.
constexpr std::string_view AnsiStyleSequenceOf(AnsiStyle style) {
  return ANSI_STYLES[static_cast<std::size_t>(style)].sequence;
}

struct AnsiRendererParameters {
  std::string AbsolutePrefix;              // written before relative link destinations
  std::string FootnoteAnchorPrefix;        // written at the start of each footnote item
  std::string FootnoteReturnLinkContents;  // stored only; empty becomes "<sup>[return]</sup>"
  std::string HeaderIDPrefix;              // stored only
  std::string HeaderIDSuffix;              // stored only
};

namespace detail {
struct smartypantsRenderer;
}

/// The terminal renderer. Its record is fixed at construction; operations only read it, so one
/// renderer may be re-entered through text callbacks. Every ESC byte of the document's own
/// text (raw or written as a character reference) is shown as "^[" where the text enters the
/// output, so every ESC in a buffer is the start of a sequence of ANSI_STYLES that the renderer
/// wrote. The document's bytes then pass a final filter in DocumentFooter that shows the other
/// control characters in caret notation (and, with ANSI_NO_COLOR, leaves the styles out).
class Ansi final : public Renderer {
 public:
  Ansi(std::uint64_t width, std::int64_t flags, AnsiRendererParameters parameters);
  ~Ansi() override;

  void BlockCode(Buffer& out, std::string_view text, std::string_view lang) override;
  void BlockQuote(Buffer& out, std::string_view text) override;
  void BlockHtml(Buffer& out, std::string_view text) override;
  void Header(Buffer& out, TextCallback text, std::int64_t level, std::string_view id) override;
  void HRule(Buffer& out) override;
  void List(Buffer& out, TextCallback text, std::int64_t flags) override;
  void ListItem(Buffer& out, std::string_view text, std::int64_t flags) override;
  void Paragraph(Buffer& out, TextCallback text) override;
  void Table(Buffer& out, std::string_view header, std::string_view body,
             std::span<const std::int64_t> columnData) override;
  void StreamedTable(Buffer& out, std::string_view header, TableBodyCallback body,
                     std::span<const std::int64_t> columnData) override;
  void TableRow(Buffer& out, std::string_view text) override;
  void TableHeaderCell(Buffer& out, std::string_view text, std::int64_t align) override;
  void TableCell(Buffer& out, std::string_view text, std::int64_t align) override;
  void Footnotes(Buffer& out, TextCallback text) override;
  void FootnoteItem(Buffer& out, std::string_view name, std::string_view text,
                    std::int64_t flags) override;
  void TitleBlock(Buffer& out, std::string_view text) override;

  void AutoLink(Buffer& out, std::string_view link, std::int64_t kind) override;
  void CodeSpan(Buffer& out, std::string_view text) override;
  void DoubleEmphasis(Buffer& out, std::string_view text) override;
  void Emphasis(Buffer& out, std::string_view text) override;
  void Image(Buffer& out, std::string_view link, std::string_view title,
             std::string_view alt) override;
  void LineBreak(Buffer& out) override;
  void Link(Buffer& out, std::string_view link, std::string_view title,
            std::string_view content) override;
  void RawHtmlTag(Buffer& out, std::string_view tag) override;
  void TripleEmphasis(Buffer& out, std::string_view text) override;
  void StrikeThrough(Buffer& out, std::string_view text) override;
  void FootnoteRef(Buffer& out, std::string_view ref, std::int64_t id) override;

  void Entity(Buffer& out, std::string_view entity) override;
  void NormalText(Buffer& out, std::string_view text) override;

  void DocumentHeader(Buffer& out) override;
  void DocumentFooter(Buffer& out) override;

  std::int64_t GetFlags() override;

  /// Decodes `text`, wraps it at `width` - `indent` and writes the lines, each after the first
  /// preceded by two spaces.
  void WriteWrapped(Buffer& out, std::string_view text, std::uint64_t indent) const;
  /// Writes `text` with smart punctuation applied. (Smartypants and the `smartypants` table
  /// below are the renderer's documented public names, kept although they differ in case only.)
  void Smartypants(Buffer& out, std::string_view text) const;
  /// Writes AbsolutePrefix (and a "/") before a relative `link`, when the prefix is set.
  void maybeWriteAbsolutePrefix(Buffer& out, std::string_view link) const;

  const std::uint64_t width;
  const std::int64_t flags;
  const std::string closeTag;
  const AnsiRendererParameters parameters;
  const std::int64_t headerCount = 0;
  const std::int64_t currentLevel = 0;
  const std::shared_ptr<Buffer> toc;
  const std::map<std::string, std::int64_t> headerIDs;
  const std::shared_ptr<const detail::smartypantsRenderer> smartypants;

 private:
  /// Writes the sequence that starts `style`.
  static void writeStyle(Buffer& out, AnsiStyle style);
  /// Writes `text` with the style's sequence before it and the reset after it, decoded.
  static void writeStyled(Buffer& out, AnsiStyle style, std::string_view text);
};

/// A terminal renderer for `width` columns (taken as unsigned) with the ANSI_* `flags`.
std::unique_ptr<Renderer> AnsiRenderer(std::int64_t width, std::int64_t flags);
std::unique_ptr<Renderer> AnsiRendererWithParameters(std::int64_t width, std::int64_t flags,
                                                     AnsiRendererParameters renderParameters);

/// Writes ESC "[", `n`, ";", `c`, "m".
void AnsiColor(Buffer& out, char n, std::string_view c);

/// Word-wraps `s` at `width` bytes: each line begins with one space, words are joined by one
/// space, every line but the last ends with "\n". A word is never split, and a width of 0 or 1
/// (or one too large to reach) never closes a line. Invalid UTF-8 becomes U+FFFD.
std::vector<std::string> BreakLines(std::string_view s, std::uint64_t width);

}  // namespace markdown
