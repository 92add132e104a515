// The document driver: the public entry, the first pass (line ends, tabs, reference
// definitions) and the second pass (blocks, then the footnotes section).
#include "markdown/markdown.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "block.h"
#include "parser.h"
#include "scan.h"
#include "text/utf8.h"

namespace markdown {

std::string MarkdownOptions(std::string_view input, Renderer* renderer, const Options& opts) {
  return ConvertMarkdown(input, renderer, opts).value_or(std::string());
}

namespace detail {

std::string convert(std::string_view input, Renderer& renderer, const Options& opts) {
  detail::parser p;
  p.r = &renderer;
  p.flags = opts.Extensions;
  p.refOverride = opts.ReferenceOverride;
  p.nesting = 0;
  p.maxNesting = 16;
  p.insideLink = false;

  detail::fillInlineCallbacks(p);

  std::string storage;
  // The searches ahead of both passes share one index of the input while the first pass
  // leaves the text as it is.
  detail::indexScope scope(p, input);
  return detail::secondPass(p, detail::firstPassText(p, input, storage));
}

}  // namespace detail

}  // namespace markdown

namespace markdown::detail {

namespace {

// Length of the UTF-8 sequence at s[i] when it is a valid one; 1 for a byte that starts no
// valid sequence.
std::size_t runeLength(std::string_view s, std::size_t i) {
  std::size_t n = text::utf8Length(s, i);
  return n == 0 ? 1 : n;
}

// Where the line starting at i ends, before its "\n", "\r" or "\r\n". Inputs without a "\r"
// (nearly all of them) find the end with one memchr, the others with a search for either byte.
std::size_t lineBodyEnd(std::string_view s, std::size_t i, bool hasCR) {
  if (!hasCR) {
    const void* nl = std::memchr(s.data() + i, '\n', s.size() - i);
    return nl == nullptr ? s.size()
                         : static_cast<std::size_t>(static_cast<const char*>(nl) - s.data());
  }
  std::size_t end = findEither(s, i, '\n', '\r');
  return end == npos ? s.size() : end;
}

// Repeated references to one footnote list it again in the footnotes section. Past this much
// rendered footnote output (beyond the input's own size) repeats are left out, so a document
// that references a large note thousands of times cannot make the output grow quadratically.
constexpr std::size_t kFootnoteRepeatBudget = std::size_t{1} << 20;

}  // namespace

void expandTabs(Buffer& out, std::string_view line, int tabSize) {
  const std::size_t n = line.size();
  const std::size_t size = static_cast<std::size_t>(tabSize);

  std::size_t prefix = 0;
  while (prefix < n && line[prefix] == '\t') ++prefix;
  if (line.find('\t', prefix) == npos) {
    out.append(prefix * size, ' ');
    out.append(line.substr(prefix));
    return;
  }

  // Columns count code points, so a tab after "é" lands where it does after "e".
  std::size_t column = 0;
  std::size_t i = 0;
  while (i < n) {
    std::size_t start = i;
    while (i < n && line[i] != '\t') {
      i += runeLength(line, i);
      ++column;
    }
    out.append(line.substr(start, i - start));
    if (i >= n) break;
    do {
      out.push_back(' ');
      ++column;
    } while (column % size != 0);
    ++i;
  }
}

std::string firstPass(parser& p, std::string_view input) {
  std::string storage;
  std::string_view text = firstPassText(p, input, storage);
  if (text.data() != storage.data()) storage.assign(text);
  return storage;
}

std::string_view firstPassText(parser& p, std::string_view input, std::string& out) {
  const int tabSize = (p.flags & EXTENSION_TAB_SIZE_EIGHT) ? TAB_SIZE_EIGHT : TAB_SIZE_DEFAULT;
  const bool fenced = (p.flags & EXTENSION_FENCED_CODE) != 0;
  const std::size_t n = input.size();

  // While the text is the input's own bytes, nothing is copied: `copied` stays false and
  // `out` empty. The first change copies what came before and goes on in `out`.
  bool copied = false;
  auto copy = [&](std::size_t upTo) {
    if (copied) return;
    copied = true;
    out.reserve(n + n / 16 + 1);
    out.assign(input.substr(0, upTo));
  };
  Buffer scratch;              // fencedCodeBlock renders nothing with rendering off
  indexScope scope(p, input);  // the fence searches below run on suffixes of the input
  std::size_t lastFencedCodeBlockEnd = 0;
  const bool hasCR = input.find('\r') != npos;
  std::size_t nextTab = input.find('\t');  // the first tab at or after the line, or npos

  std::size_t beg = 0;
  while (beg < n) {
    std::size_t end = lineBodyEnd(input, beg, hasCR);
    if (nextTab < beg) nextTab = input.find('\t', beg);

    // A fence line and a reference definition both start with at most 3 spaces and then
    // their own byte: other lines need neither test.
    std::size_t first = beg;
    while (first < end && first - beg < 3 && input[first] == ' ') ++first;
    const char lead = first < end ? input[first] : '\n';

    if (fenced && beg >= lastFencedCodeBlockEnd && (lead == '`' || lead == '~')) {
      std::size_t i = fencedCodeBlock(p, scratch, input.substr(beg), false);
      if (i > 0) lastFencedCodeBlockEnd = beg + i;
    }

    if (end > beg) {
      if (end < lastFencedCodeBlockEnd) {
        // Inside fenced code: tabs and all stay as written.
        if (copied) out.append(input.substr(beg, end - beg));
      } else if (std::size_t ref = lead == '[' ? isReference(p, input.substr(beg), tabSize) : 0;
                 ref > 0) {
        copy(beg);
        beg += ref;
        continue;
      } else if (nextTab >= end) {
        if (copied) out.append(input.substr(beg, end - beg));
      } else {
        copy(beg);
        expandTabs(out, input.substr(beg, end - beg), tabSize);
      }
    }

    // The line ends in one LF: a CR (alone or before the LF) or the input's end is a change.
    if (end >= n || input[end] != '\n') copy(end);
    if (end < n && input[end] == '\r') ++end;
    if (end < n && input[end] == '\n') ++end;
    if (copied) out.push_back('\n');
    beg = end;
  }

  if (!copied) {
    if (n > 0) return input;
    copy(0);
  }
  if (out.empty()) out.push_back('\n');
  return out;
}

std::string secondPass(parser& p, std::string_view input) {
  Buffer out;
  out.reserve(input.size() + input.size() / 2);
  p.r->DocumentHeader(out);
  block(p, out, input);

  if ((p.flags & EXTENSION_FOOTNOTES) && !p.notes.empty()) {
    auto footnotes = [&p, &out, &input]() {
      // Notes referenced only while rendering other notes are not listed, so the walk covers
      // the notes known when the section starts.
      const std::size_t count = p.notes.size();
      std::unordered_set<const reference*> shown;
      std::size_t rendered = 0;
      const std::size_t budget = input.size() + kFootnoteRepeatBudget;
      std::int64_t flags = LIST_ITEM_BEGINNING_OF_LIST;
      for (std::size_t k = 0; k < count; ++k) {
        reference* ref = p.notes[k];
        bool repeat = !shown.insert(ref).second;
        if (repeat && rendered > budget) continue;

        Buffer text;
        if (ref->hasBlock) {
          flags |= LIST_ITEM_CONTAINS_BLOCK;
          if (!ref->title.empty() && ref->title.back() == '\n') {
            block(p, text, ref->title);
          } else {
            block(p, text, ref->title + '\n');
          }
        } else {
          p.inlineSpans(text, ref->title);
        }
        rendered += text.size();
        p.r->FootnoteItem(out, ref->link, text, flags);
        flags &= ~(LIST_ITEM_BEGINNING_OF_LIST | LIST_ITEM_CONTAINS_BLOCK);
      }
      return true;
    };
    p.r->Footnotes(out, footnotes);
  }

  p.r->DocumentFooter(out);

  // Every entry into the block and span parsers is paired with its exit. Should that ever
  // fail, the conversion is abandoned rather than returning half-nested output.
  if (p.nesting != 0) throw std::logic_error("Nesting level did not end at zero");
  return out;
}

}  // namespace markdown::detail
