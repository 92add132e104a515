// The parser's state record and the internal operations its passes share.
//
// One conversion owns one `parser`, and everything it changes lives there, so conversions on
// different threads share nothing but read-only tables. The passes live in their own files:
// markdown.cpp (driver), references.cpp (reference definitions), block*.cpp (block grammar),
// inline*.cpp (span grammar). Each step takes a view of the text from the current position and
// answers the number of bytes it consumed, 0 meaning "not recognised here".
//
// Names: functions and types are lowerCamelCase, constants of our own kCamelCase. The grammar's
// own steps, tables and constants keep the names the grammar is written with (blockTags,
// escapeChars, validUris, TAB_SIZE_DEFAULT, linkNormal, ...), also where a name reads like a
// yes/no question but the step answers a length or stores what it found (isEmpty,
// isUnderlinedHeader, isReference, isFenceLine, isMailtoAutoLink): there 0 means no, and any
// other value is the length recognised.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ascii.h"
#include "markdown/markdown.h"
#include "markdown/renderer.h"

namespace markdown::detail {

inline constexpr std::size_t npos = std::string_view::npos;

/// A quote that opens or closes a link title: ' or ".
constexpr bool isQuote(char c) { return c == '\'' || c == '"'; }

struct parser;
struct spanFrame;
struct textIndex;

/// A span handler: given the whole span text and the offset of its trigger byte, renders what
/// it recognises and answers the bytes consumed from the trigger, 0 for nothing.
using inlineParser = std::size_t (*)(parser& p, Buffer& out, std::string_view data,
                                     std::size_t offset);

/// A link or footnote definition as stored.
struct reference {
  std::string link;   // destination; for a footnote, its id
  std::string title;  // title; for a footnote, its contents (ending in LF)
  std::int64_t noteId = 0;
  bool hasBlock = false;
  std::string text;  // only for references supplied by an override
};

inline constexpr int TAB_SIZE_DEFAULT = 4;
inline constexpr int TAB_SIZE_EIGHT = 8;

/// How long a walk or chain of the span memo may get before it builds a table for it
/// (inline_memo.h). The defaults keep ordinary text off the tables; tests lower them to run the
/// tables on short texts, or raise them to run without.
struct spanTuning {
  std::size_t shortWalk = 256;
  std::size_t longChain = 32;
};

struct parser {
  Renderer* r = nullptr;
  ReferenceOverrideFunc refOverride;
  std::unordered_map<std::string, reference> refs;  // keyed by the lower-cased id
  std::array<inlineParser, 256> inlineCallback{};
  std::int64_t flags = 0;
  int nesting = 0;
  int maxNesting = 16;
  bool insideLink = false;
  /// Footnotes in the order of their first reference; a note referenced twice appears twice.
  std::vector<reference*> notes;
  /// Records made during the second pass (override results, inline footnotes); a deque keeps
  /// their addresses stable for `notes`.
  std::deque<reference> madeRefs;

  /// Renders span text `data` into `out` (the span pass's entry; "inline" is a C++ keyword).
  void inlineSpans(Buffer& out, std::string_view data);

  // Per-conversion state of the span grammar (inline*.cpp).
  /// The span the innermost inlineSpans call walks, with its search memo (null outside).
  spanFrame* span = nullptr;
  /// Length of the longest key in refs, found at the first lookup (-1: not yet known).
  std::ptrdiff_t refKeyMax = -1;
  spanTuning tuning;

  // Per-conversion state of the block parser (block*.cpp) goes below this line.
  /// Look-ahead index of the text being parsed: the first pass's input, then the text of the
  /// innermost `block` call (null outside both; see indexScope in block.h).
  textIndex* index = nullptr;
  /// Empty table cells added for short rows so far (bounded, see block_table.cpp).
  std::size_t paddedCells = 0;
};

// ---- Document driver (markdown.cpp) ----

/// One conversion, as MarkdownOptions describes it. A broken internal invariant throws
/// std::logic_error; ConvertMarkdown (convert.cpp) reports it.
std::string convert(std::string_view input, Renderer& renderer, const Options& opts);

/// As convert, with the first pass working in `input`'s own buffer (firstPassInPlace).
std::string convertInPlace(std::string& input, Renderer& renderer, const Options& opts);

std::string firstPass(parser& p, std::string_view input);
/// The first pass's text: `input` itself when the pass would copy it unchanged (LF line ends,
/// a final LF, no tab outside fenced code, no reference definition), else `storage`, which
/// then holds the text.
std::string_view firstPassText(parser& p, std::string_view input, std::string& storage);
/// The first pass's text made in `text` itself: a document that needs changes is rewritten in
/// its own buffer (grown only by what tabs can add) instead of copied. Answers whether it was.
bool firstPassInPlace(parser& p, std::string& text);
std::string secondPass(parser& p, std::string_view input);
/// Writes `line` at `out` with its tabs expanded and answers the end. `out` needs room for the
/// line plus tabSize - 1 bytes per tab; it may lie below `line` in the same buffer.
char* expandTabs(char* out, std::string_view line, int tabSize);

// ---- Reference definitions (references.cpp) ----

/// Takes a definition out of the raw text at a line start; answers its length, 0 for none.
std::size_t isReference(parser& p, std::string_view data, int tabSize);
/// The record for `id`: the override first, then the document's definitions; null if none.
reference* getRef(parser& p, std::string_view id);
std::string slugify(std::string_view in);

// ---- Block grammar (block*.cpp) ----

/// Renders every block of `data`, which is not empty and ends with LF.
void block(parser& p, Buffer& out, std::string_view data);
/// A complete fenced code block at the start of `data`: its length, or 0. Renders it only
/// when `doRender` is set.
std::size_t fencedCodeBlock(parser& p, Buffer& out, std::string_view data, bool doRender);

// ---- Span grammar (inline*.cpp) ----

/// Fills p.inlineCallback, the trigger table of the span walk, for p.flags.
void fillInlineCallbacks(parser& p);

std::size_t emphasis(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t codeSpan(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t lineBreak(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t escape(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t entity(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t link(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t leftAngle(parser& p, Buffer& out, std::string_view data, std::size_t offset);
std::size_t autoLink(parser& p, Buffer& out, std::string_view data, std::size_t offset);

/// Appends `src` with backslash escapes removed.
void unescapeText(Buffer& out, std::string_view src);

}  // namespace markdown::detail
