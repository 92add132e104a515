// Internal interfaces of the block grammar (block*.cpp): the line-start tests, the block
// parsers and the look-ahead index that keeps their searches linear on hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser.h"

namespace markdown::detail {

inline constexpr std::size_t npos = std::string_view::npos;

// ---- Line-start tests (block.cpp); each looks at `data` from a line start ----

std::size_t isEmpty(std::string_view data);
bool isHRule(std::string_view data);
bool isPrefixHeader(const parser& p, std::string_view data);
int isUnderlinedHeader(std::string_view data);
std::size_t quotePrefix(std::string_view data);
std::size_t codePrefix(std::string_view data);
std::size_t uliPrefix(std::string_view data);
std::size_t oliPrefix(std::string_view data);
std::size_t dliPrefix(std::string_view data);
/// True when the byte at `i` is preceded by an odd number of backslashes.
bool isBackslashEscaped(std::string_view data, std::size_t i);

/// Header id text: letters and numbers lower-cased, each run of anything else one '-'.
std::string anchorName(std::string_view text);

// ---- Block parsers ----

std::size_t prefixHeader(parser& p, Buffer& out, std::string_view data);
std::size_t titleBlock(parser& p, Buffer& out, std::string_view data, bool doRender);
std::size_t paragraph(parser& p, Buffer& out, std::string_view data);
void renderParagraph(parser& p, Buffer& out, std::string_view data);

std::size_t html(parser& p, Buffer& out, std::string_view data, bool doRender);
std::size_t htmlComment(parser& p, Buffer& out, std::string_view data, bool doRender);
std::size_t htmlHr(parser& p, Buffer& out, std::string_view data, bool doRender);
std::size_t htmlCDATA(parser& p, Buffer& out, std::string_view data, bool doRender);
std::size_t renderHTMLBlock(parser& p, Buffer& out, std::string_view data, std::size_t start,
                            bool doRender);
std::size_t htmlFindEnd(const parser& p, std::string_view tag, std::string_view data);
/// The block-tag set, built once and only read afterwards.
bool isBlockTag(std::string_view name);

std::size_t code(parser& p, Buffer& out, std::string_view data);
/// A fence line at the start of `data`: its length with the LF (0 for none) and its marker.
/// `syntax`, when given, receives the info string; `oldmarker` non-empty asks for a closing
/// fence with exactly that marker.
std::pair<std::size_t, std::string_view> isFenceLine(std::string_view data,
                                                     std::string_view* syntax,
                                                     std::string_view oldmarker,
                                                     bool newlineOptional);

std::size_t table(parser& p, Buffer& out, std::string_view data);
std::size_t tableHeader(parser& p, Buffer& out, std::string_view data,
                        std::vector<std::int64_t>& columns);
void tableRow(parser& p, Buffer& out, std::string_view data,
              const std::vector<std::int64_t>& columns, bool header);

std::size_t quote(parser& p, Buffer& out, std::string_view data);
bool terminateBlockquote(std::string_view data, std::size_t beg, std::size_t end);
std::size_t list(parser& p, Buffer& out, std::string_view data, std::int64_t flags);
std::size_t listItem(parser& p, Buffer& out, std::string_view data, std::int64_t& flags);

// ---- Look-ahead index ----
//
// Fenced code, HTML elements, comments and CDATA sections all search ahead for their end. The
// block parser retries those searches at every block start, at every paragraph line and at
// every byte of a quote line, so scanning afresh each time costs quadratic time on text full of
// unterminated openers. Instead each text is indexed once, on the first search that needs it,
// and every search becomes a lookup. Searches are made on suffixes of the indexed text.

struct textIndex {
  explicit textIndex(std::string_view t) : text(t) {}

  /// Whether `data` is a suffix of the indexed text.
  bool covers(std::string_view data) const;
  /// Offset of the suffix `data` in the indexed text.
  std::size_t offsetOf(std::string_view data) const;

  struct fenceLine {
    std::size_t start = 0;      // line start in `text`
    std::size_t length = 0;     // through its LF
    bool unterminated = false;  // the text's last line, without LF
  };
  /// The first line at or after `from` that closes a fence of `count` bytes `c`, or null.
  const fenceLine* closingFence(char c, std::size_t count, std::size_t from, bool newlineOptional);

  /// Offset of the first '>' at or after `from` that ends `pattern` ("-->" or "]]>"), or npos.
  std::size_t patternEnd(const parser& p, bool comment, std::size_t from);
  /// The first closing tag of `tag` at or after `from` that `htmlFindEnd` accepts: its offset
  /// and the accepted length; npos when there is none.
  std::pair<std::size_t, std::size_t> closingTag(const parser& p, std::string_view tag,
                                                 std::size_t from);

  std::string_view text;

 private:
  void buildFences();
  void buildHtml(const parser& p);

  bool fencesBuilt_ = false;
  std::unordered_map<std::uint64_t, std::vector<fenceLine>> fences_;
  bool htmlBuilt_ = false;
  std::vector<std::size_t> commentEnds_;
  std::vector<std::size_t> cdataEnds_;
  std::unordered_map<std::string_view, std::vector<std::pair<std::size_t, std::size_t>>> tags_;
};

/// The index to search `data` with: the text `block` is parsing, or, outside any `block` call
/// (the first pass), the text the search came from. Null when `data` is not a suffix of the
/// innermost block text; the caller then scans.
textIndex* indexFor(parser& p, std::string_view data);

/// Makes `data` the innermost block text for the scope's lifetime.
class blockTextScope {
 public:
  blockTextScope(parser& p, std::string_view data);
  ~blockTextScope();
  blockTextScope(const blockTextScope&) = delete;
  blockTextScope& operator=(const blockTextScope&) = delete;

 private:
  parser& p_;
  textIndex index_;
  textIndex* saved_;
};

/// Length of the complete fenced block (rendering off) whose opening fence starts at byte `j`
/// of a quote line, 0 for none. `data` is the quote's text; equals
/// fencedCodeBlock(p, out, data.substr(j), false) but costs O(1) per byte of the line after the
/// line's first visit, where the call would rescan the rest of the line each time.
class quoteFenceScanner {
 public:
  quoteFenceScanner(parser& p, std::string_view data) : p_(p), data_(data) {}
  /// Starts the line [beg, lf].
  void startLine(std::size_t beg, std::size_t lf);
  std::size_t fenceAt(std::size_t j);

 private:
  parser& p_;
  std::string_view data_;
  std::size_t beg_ = 0, lf_ = 0;
  bool analysed_ = false;
  std::size_t last_ = 0;       // last non-space byte before the LF, npos if none
  std::size_t lastSpace_ = 0;  // last whitespace byte in [beg, last_], npos if none
  std::size_t lastBrace_ = 0;  // last '}' in [beg, last_), npos if none
  std::size_t runStart_ = npos, runEnd_ = npos;  // the current run of fence bytes
  bool runValid_ = false;                        // what follows the run makes a fence line
};

}  // namespace markdown::detail
