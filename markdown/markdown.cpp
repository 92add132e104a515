// The document driver: the public entry, the first pass (line ends, tabs, reference
// definitions) and the second pass (blocks, then the footnotes section).
#include "markdown/markdown.h"

#include <cstddef>
#include <cstring>
#include <optional>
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

namespace {

void setUp(parser& p, Renderer& renderer, const Options& opts) {
  p.r = &renderer;
  p.flags = opts.Extensions;
  p.refOverride = opts.ReferenceOverride;
  p.nesting = 0;
  p.maxNesting = 16;
  p.insideLink = false;
  fillInlineCallbacks(p);
}

}  // namespace

std::string convert(std::string_view input, Renderer& renderer, const Options& opts) {
  parser p;
  setUp(p, renderer, opts);
  std::string storage;
  // The searches ahead of both passes share one index of the input while the first pass
  // leaves the text as it is.
  indexScope scope(p, input);
  return secondPass(p, firstPassText(p, input, storage));
}

std::string convertInPlace(std::string& input, Renderer& renderer, const Options& opts) {
  parser p;
  setUp(p, renderer, opts);
  // As above; an index of the bytes the first pass has rewritten is dropped, even where the
  // text kept its place and size.
  std::optional<indexScope> scope(std::in_place, p, input);
  if (firstPassInPlace(p, input)) scope.reset();
  return secondPass(p, input);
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
[[gnu::always_inline]] inline std::size_t lineBodyEnd(std::string_view s, std::size_t i,
                                                      bool hasCR) {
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

char* expandTabs(char* out, std::string_view line, int tabSize) {
  const std::size_t n = line.size();
  const std::size_t size = static_cast<std::size_t>(tabSize);
  // `out` may lie below `line` in the same buffer (the first pass working in place): every
  // write ends at or before the source byte it stands for, so moves go through memmove and
  // nothing is written over bytes still to be read.
  auto put = [&out](std::string_view s) {
    std::memmove(out, s.data(), s.size());
    out += s.size();
  };

  std::size_t prefix = 0;
  while (prefix < n && line[prefix] == '\t') ++prefix;
  if (line.find('\t', prefix) == npos) {
    std::string_view rest = line.substr(prefix);
    std::memset(out, ' ', prefix * size);
    out += prefix * size;
    put(rest);
    return out;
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
    put(line.substr(start, i - start));
    if (i >= n) break;
    do {
      *out++ = ' ';
      ++column;
    } while (column % size != 0);
    ++i;
  }
  return out;
}

namespace {

int tabSizeOf(const parser& p) {
  return (p.flags & EXTENSION_TAB_SIZE_EIGHT) ? TAB_SIZE_EIGHT : TAB_SIZE_DEFAULT;
}

// The most bytes the first pass can make of `rest`: a tab grows by at most tabSize - 1
// spaces, a final LF may be added, and nothing else grows.
std::size_t roomFor(std::string_view rest, int tabSize) {
  std::size_t tabs = 0;
  for (std::size_t i = rest.find('\t'); i != npos; i = rest.find('\t', i + 1)) ++tabs;
  return rest.size() + tabs * static_cast<std::size_t>(tabSize - 1) + 1;
}

// Where the first pass goes on after its first change: `to` receives the text from the
// changed line on (the lines before it are in place below `to`), and `from` is the input as
// it reads from then on: its bytes from that line on are the input's, the ones before it are
// not read again.
struct relocation {
  char* to;
  std::string_view from;
};

// The first pass over `input`. While the text is the input's own bytes nothing is written;
// the first change calls `relocate` with the offset of its line and goes on writing where it
// says. Answers the end of what was written, or null when the text is the input unchanged.
template <class Relocate>
char* rewriteLines(parser& p, std::string_view input, Relocate&& relocate) {
  const int tabSize = tabSizeOf(p);
  const bool fenced = (p.flags & EXTENSION_FENCED_CODE) != 0;
  const std::size_t n = input.size();

  char* to = nullptr;                    // null while nothing has changed
  std::size_t kept = 0;                  // then: bytes from here on stay as they are, unwritten
  indexScope scope(p, input);            // the fence searches below run on suffixes of the input
  std::optional<indexScope> movedScope;  // and on the input's new place once it moves
  // The bytes from `at` on change: writes the run kept before them, so lines that stay as they
  // are go out in one move each run rather than one a line.
  auto changeAt = [&](std::size_t at) {
    if (to == nullptr) {
      relocation r = relocate(at);
      to = r.to;
      if (r.from.data() != input.data()) {
        input = r.from;
        movedScope.emplace(p, input.substr(at));
      }
    } else {
      std::memmove(to, input.data() + kept, at - kept);
      to += at - kept;
    }
  };

  Buffer scratch;  // fencedCodeBlock renders nothing with rendering off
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

    // Inside fenced code tabs and all stay as written; elsewhere a reference definition goes
    // and tabs are expanded.
    if (end > beg && end >= lastFencedCodeBlockEnd) {
      if (std::size_t ref = lead == '[' ? isReference(p, input.substr(beg), tabSize) : 0; ref > 0) {
        changeAt(beg);
        beg += ref;
        kept = beg;
        continue;
      }
      if (nextTab < end) {
        changeAt(beg);
        to = expandTabs(to, input.substr(beg, end - beg), tabSize);
        kept = end;
      }
    }

    // The line ends in one LF: a CR (alone or before the LF) or the input's end is a change.
    if (end < n && input[end] == '\n') {
      beg = end + 1;
      continue;
    }
    changeAt(end);
    *to++ = '\n';
    if (end < n && input[end] == '\r') ++end;
    if (end < n && input[end] == '\n') ++end;
    beg = kept = end;
  }
  if (to != nullptr) changeAt(n);
  return to;
}

}  // namespace

std::string firstPass(parser& p, std::string_view input) {
  std::string storage;
  std::string_view text = firstPassText(p, input, storage);
  if (text.data() != storage.data()) storage.assign(text);
  return storage;
}

std::string_view firstPassText(parser& p, std::string_view input, std::string& out) {
  const char* end = rewriteLines(p, input, [&](std::size_t upTo) {
    out.resize_and_overwrite(upTo + roomFor(input.substr(upTo), tabSizeOf(p)),
                             [](char*, std::size_t size) { return size; });
    std::memcpy(out.data(), input.data(), upTo);
    return relocation{out.data() + upTo, input};
  });
  if (end == nullptr) {
    if (!input.empty()) return input;
    out.clear();
  } else {
    out.resize(static_cast<std::size_t>(end - out.data()));
  }
  if (out.empty()) out.push_back('\n');
  return out;
}

bool firstPassInPlace(parser& p, std::string& text) {
  const char* end = rewriteLines(p, text, [&](std::size_t upTo) {
    // The rest of the text moves up by the most it can grow, so the lines written from
    // `upTo` on never catch up with the bytes still to be read.
    const std::size_t n = text.size();
    const std::size_t room = upTo + roomFor(std::string_view(text).substr(upTo), tabSizeOf(p));
    const std::size_t shift = room - n;
    text.resize_and_overwrite(room, [&](char* data, std::size_t size) {
      std::memmove(data + upTo + shift, data + upTo, n - upTo);
      return size;
    });
    return relocation{text.data() + upTo, std::string_view(text.data() + shift, n)};
  });
  if (end != nullptr) text.resize(static_cast<std::size_t>(end - text.data()));
  if (!text.empty()) return end != nullptr;
  text.push_back('\n');
  return true;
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
