// The rendering interface between the Markdown parser and an output format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "markdown/function_ref.h"

namespace markdown {

/// The growable output buffer every operation appends to.
using Buffer = std::string;

/// Renders an element's content into the buffer the operation received; answers success.
using TextCallback = FunctionRef<bool()>;

/// Renders a table's body rows, a TableRow each, into the buffer it is handed.
using TableBodyCallback = FunctionRef<void(Buffer& body)>;

// List flags, passed to List, ListItem and FootnoteItem.
inline constexpr std::int64_t LIST_TYPE_ORDERED = 0x1;
inline constexpr std::int64_t LIST_TYPE_DEFINITION = 0x2;
inline constexpr std::int64_t LIST_TYPE_TERM = 0x4;
inline constexpr std::int64_t LIST_ITEM_CONTAINS_BLOCK = 0x8;
inline constexpr std::int64_t LIST_ITEM_BEGINNING_OF_LIST = 0x10;
inline constexpr std::int64_t LIST_ITEM_END_OF_LIST = 0x20;

// Table column alignments.
inline constexpr std::int64_t TABLE_ALIGNMENT_LEFT = 1;
inline constexpr std::int64_t TABLE_ALIGNMENT_RIGHT = 2;
inline constexpr std::int64_t TABLE_ALIGNMENT_CENTER = 3;

// Autolink kinds.
inline constexpr std::int64_t LINK_TYPE_NOT_AUTOLINK = 0;
inline constexpr std::int64_t LINK_TYPE_NORMAL = 1;
inline constexpr std::int64_t LINK_TYPE_EMAIL = 2;

/// The 31 operations a renderer implements, and StreamedTable, which it may. Byte arguments are
/// borrowed for the call only. An operation given a callback runs it exactly once, where the
/// content belongs; given a text callback, it truncates `out` to its length at entry when the
/// callback answers false.
class Renderer {
 public:
  virtual ~Renderer() = default;

  // Block-level operations.
  virtual void BlockCode(Buffer& out, std::string_view text, std::string_view lang) = 0;
  virtual void BlockQuote(Buffer& out, std::string_view text) = 0;
  virtual void BlockHtml(Buffer& out, std::string_view text) = 0;
  virtual void Header(Buffer& out, TextCallback text, std::int64_t level, std::string_view id) = 0;
  virtual void HRule(Buffer& out) = 0;
  virtual void List(Buffer& out, TextCallback text, std::int64_t flags) = 0;
  virtual void ListItem(Buffer& out, std::string_view text, std::int64_t flags) = 0;
  virtual void Paragraph(Buffer& out, TextCallback text) = 0;
  virtual void Table(Buffer& out, std::string_view header, std::string_view body,
                     std::span<const std::int64_t> columnData) = 0;
  /// The parser's entry for a table: Table, with the body rows rendered by `body` into the
  /// buffer the renderer hands it. The default hands a fresh buffer and passes the result to
  /// Table. A renderer that writes the body verbatim can hand `out` itself, at the body's place,
  /// and spare holding a large table twice.
  virtual void StreamedTable(Buffer& out, std::string_view header, TableBodyCallback body,
                             std::span<const std::int64_t> columnData) {
    Buffer rows;
    body(rows);
    Table(out, header, rows, columnData);
  }
  virtual void TableRow(Buffer& out, std::string_view text) = 0;
  virtual void TableHeaderCell(Buffer& out, std::string_view text, std::int64_t align) = 0;
  virtual void TableCell(Buffer& out, std::string_view text, std::int64_t align) = 0;
  virtual void Footnotes(Buffer& out, TextCallback text) = 0;
  virtual void FootnoteItem(Buffer& out, std::string_view name, std::string_view text,
                            std::int64_t flags) = 0;
  virtual void TitleBlock(Buffer& out, std::string_view text) = 0;

  // Span-level operations.
  virtual void AutoLink(Buffer& out, std::string_view link, std::int64_t kind) = 0;
  virtual void CodeSpan(Buffer& out, std::string_view text) = 0;
  virtual void DoubleEmphasis(Buffer& out, std::string_view text) = 0;
  virtual void Emphasis(Buffer& out, std::string_view text) = 0;
  virtual void Image(Buffer& out, std::string_view link, std::string_view title,
                     std::string_view alt) = 0;
  virtual void LineBreak(Buffer& out) = 0;
  virtual void Link(Buffer& out, std::string_view link, std::string_view title,
                    std::string_view content) = 0;
  virtual void RawHtmlTag(Buffer& out, std::string_view tag) = 0;
  virtual void TripleEmphasis(Buffer& out, std::string_view text) = 0;
  virtual void StrikeThrough(Buffer& out, std::string_view text) = 0;
  virtual void FootnoteRef(Buffer& out, std::string_view ref, std::int64_t id) = 0;

  // Low-level operations.
  virtual void Entity(Buffer& out, std::string_view entity) = 0;
  virtual void NormalText(Buffer& out, std::string_view text) = 0;

  // Document header and footer.
  virtual void DocumentHeader(Buffer& out) = 0;
  virtual void DocumentFooter(Buffer& out) = 0;

  /// The renderer's flag word; the parser never asks for it.
  virtual std::int64_t GetFlags() = 0;
};

}  // namespace markdown
