// Internal interfaces of the block grammar (block*.cpp): the line-start tests, the block
// parsers, and the searches ahead for the end of a block, which a look-ahead index keeps linear
// on hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser.h"

namespace markdown::detail {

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
/// fence with exactly that marker. `newlineOptional` accepts a line that ends the text without
/// an LF.
std::pair<std::size_t, std::string_view> isFenceLine(std::string_view data,
                                                     std::string_view* syntax,
                                                     std::string_view oldmarker,
                                                     bool newlineOptional);

/// Whether `data` starts as a fence line must: up to 3 spaces, then '`' or '~'. Most lines do
/// not, and need no closer test.
inline bool startsWithFenceByte(std::string_view data) {
  std::size_t i = 0;
  while (i < 3 && i < data.size() && data[i] == ' ') ++i;
  return i < data.size() && (data[i] == '`' || data[i] == '~');
}

/// The fence lines that start anywhere on one line: the one recogniser of the fence grammar,
/// behind isFenceLine, the closing-fence index and the fence search on quote lines. What
/// follows a fence run is the same for every start that reaches that run, and whether an info
/// string is well formed depends only on where it starts and on three facts about the line (its
/// last non-space byte, the last whitespace byte before that, the last '}' before that). So
/// after one pass over the line, and one per run of fence bytes, each start costs O(1).
class fenceLineScanner {
 public:
  /// The line of `data` that starts at `beg`.
  fenceLineScanner(std::string_view data, std::size_t beg) : data_(data), beg_(beg) {}
  /// isFenceLine(data.substr(j), syntax, oldmarker, newlineOptional), for j on the line.
  std::pair<std::size_t, std::string_view> at(std::size_t j, std::string_view* syntax,
                                              std::string_view oldmarker, bool newlineOptional);

 private:
  void analyseLine();
  void analyseRun(std::size_t s);

  std::string_view data_;
  std::size_t beg_;
  bool analysed_ = false;
  std::size_t lineEnd_ = 0;    // the line's LF, or data_.size()
  std::size_t last_ = 0;       // last non-space byte before lineEnd_, npos if none
  std::size_t lastSpace_ = 0;  // last whitespace byte in [beg_, last_], npos if none
  std::size_t lastBrace_ = 0;  // last '}' in [beg_, last_), npos if none
  std::size_t runStart_ = npos, runEnd_ = npos;  // the current run of fence bytes
  std::size_t infoStart_ = 0;                    // the first byte after the run that is no space
};

/// A complete fenced code block at the start of `data`, found but not rendered.
struct fencedBlock {
  std::size_t open = 0;   // length of the opening fence line, with its LF
  std::size_t close = 0;  // offset of the closing fence line
  std::size_t end = 0;    // offset after the closing fence line; 0 when there is no block
  std::string_view syntax;
};
/// The block fencedCodeBlock would find (with `newlineOptional` as with rendering off).
fencedBlock findFencedBlock(parser& p, std::string_view data, bool newlineOptional);
/// Renders `b`, found at the start of `data`, as fencedCodeBlock does.
void renderFencedBlock(parser& p, Buffer& out, std::string_view data, const fencedBlock& b);

std::size_t table(parser& p, Buffer& out, std::string_view data);
/// The buffers a table's rows and cells are rendered into, cleared and reused for each.
struct rowBuffers {
  Buffer row;
  Buffer cell;
};
std::size_t tableHeader(parser& p, Buffer& out, std::string_view data,
                        std::vector<std::int64_t>& columns, rowBuffers& scratch);
void tableRow(parser& p, Buffer& out, std::string_view data,
              const std::vector<std::int64_t>& columns, bool header, rowBuffers& scratch);

std::size_t quote(parser& p, Buffer& out, std::string_view data);
/// Where the quote line [beg, lf] of `data` (the quote's text) ends: after its LF, or, when a
/// complete fenced block opens at any byte of the line, after that block, which the quote then
/// takes whole. Each byte costs O(1) beyond one pass over the line.
std::size_t quoteLineEnd(parser& p, std::string_view data, std::size_t beg, std::size_t lf);
bool terminateBlockquote(std::string_view data, std::size_t beg, std::size_t end);
std::size_t list(parser& p, Buffer& out, std::string_view data, std::int64_t flags);
std::size_t listItem(parser& p, Buffer& out, std::string_view data, std::int64_t& flags);

// ---- Searches ahead ----
//
// Fenced code, HTML elements, comments and CDATA sections all search ahead for their end. The
// block parser retries those searches at every block start, at every paragraph line and at
// every byte of a quote line, so scanning afresh each time would cost quadratic time on text full
// of unterminated openers. These functions are the only way the grammar searches; behind them,
// the text being parsed is indexed once, on the first search that needs it, and every search
// becomes a lookup. `data` is the text from the block's start; offsets in and out are `data`'s.

/// The first line at or after `from` (a line start) that closes a fence with exactly `marker`
/// (isFenceLine with that old marker): its offset and length with its LF; {npos, 0} for none.
std::pair<std::size_t, std::size_t> findClosingFence(parser& p, std::string_view data,
                                                     std::size_t from, std::string_view marker,
                                                     bool newlineOptional);
/// Offset of the '>' of the first "-->" whose '>' lies at or after `from`, or npos.
std::size_t findCommentEnd(parser& p, std::string_view data, std::size_t from);
/// Offset of the '>' of the first "]]>" whose '>' lies at or after `from`, or npos.
std::size_t findCdataEnd(parser& p, std::string_view data, std::size_t from);
/// The first "</" at or after `from` where htmlFindEnd accepts a closing tag of `tag`: its
/// offset and the accepted length; {npos, 0} for none.
std::pair<std::size_t, std::size_t> findClosingTag(parser& p, std::string_view data,
                                                   std::string_view tag, std::size_t from);

/// The index of one text, built in parts on first need. Searches go through the functions
/// above, never to the index directly.
struct textIndex {
  explicit textIndex(std::string_view t) : text(t) {}
  textIndex(const textIndex&) = delete;
  textIndex& operator=(const textIndex&) = delete;

  /// Whether `data` is a suffix of the indexed text.
  bool covers(std::string_view data) const;

  struct fenceLine {
    std::size_t start = 0;      // line start in `text`
    std::size_t length = 0;     // through its LF
    bool unterminated = false;  // the text's last line, without LF
  };
  /// The first line at or after `from` that closes a fence of `count` bytes `c`, or null.
  const fenceLine* closingFence(char c, std::size_t count, std::size_t from, bool newlineOptional);
  /// Whether any line at or after `from` closes a fence of some marker (its last line may lack
  /// the LF).
  bool anyFenceLineFrom(std::size_t from);
  /// Offset of the first '>' at or after `from` that ends "-->" (`comment`) or "]]>", or npos.
  std::size_t patternEnd(const parser& p, bool comment, std::size_t from);
  /// The first closing tag of `tag` at or after `from` that htmlFindEnd accepts: its offset and
  /// the accepted length; npos when there is none.
  std::pair<std::size_t, std::size_t> closingTag(const parser& p, std::string_view tag,
                                                 std::size_t from);

  std::string_view text;

 private:
  /// Indexes the fence lines that start at or after `from` (a line start).
  /// Builds the fence lists, if they do not yet hold the lines from `from` on.
  void needFencesFrom(std::size_t from);
  void buildFences(std::size_t from);
  void buildHtml(const parser& p);

  /// The lines that close one marker, in text order, and where the last search stopped: the
  /// parser searches mostly forward (from the line after an opening fence, and the openings
  /// move down the text), so a search starts there and walks, falling back to a binary search
  /// only when it would walk far.
  struct fenceList {
    std::vector<fenceLine> lines;
    std::size_t cursor = 0;  // index of the last answer (lines.size() for none)
  };
  /// The list of the marker of `key` (fenceKey), null when no line closes it.
  fenceList* fenceListOf(std::uint64_t key);

  bool fencesBuilt_ = false;
  std::size_t fencesFrom_ = 0;  // fences_ holds the lines from here on
  std::unordered_map<std::uint64_t, fenceList> fences_;
  std::size_t lastFenceStart_ = npos;  // the start of the last line in fences_, npos for none
  // The last marker searched for: most texts close one marker again and again.
  std::uint64_t lastKey_ = 0;
  fenceList* lastList_ = nullptr;
  bool htmlBuilt_ = false;
  std::vector<std::size_t> commentEnds_;
  std::vector<std::size_t> cdataEnds_;
  std::unordered_map<std::string_view, std::vector<std::pair<std::size_t, std::size_t>>> tags_;
};

/// Runs `search(index, base)` with the index of the text that `data` is a suffix of and the
/// offset `base` of `data` in it: the parser's index of the text being parsed. Every search of
/// the grammar is made on a suffix of that text; a direct call on other text (as tests make)
/// gets an index of `data` for the one call.
template <class Search>
auto withIndex(parser& p, std::string_view data, Search&& search) {
  if (p.index != nullptr && p.index->covers(data)) {
    return search(*p.index, static_cast<std::size_t>(data.data() - p.index->text.data()));
  }
  textIndex own(data);
  return search(own, std::size_t{0});
}

/// Makes `data` the text being parsed, whose index serves the searches, for the scope's lifetime.
/// When the text being parsed already is `data` (the second pass over text the first pass left
/// as it was), its index, and what it has built, stays in use.
class indexScope {
 public:
  indexScope(parser& p, std::string_view data);  // block.cpp
  ~indexScope() { p_.index = saved_; }
  indexScope(const indexScope&) = delete;
  indexScope& operator=(const indexScope&) = delete;

 private:
  parser& p_;
  textIndex* saved_;
  std::optional<textIndex> index_;
};

}  // namespace markdown::detail
