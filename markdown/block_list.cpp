// Block quotes, lists and definition lists: containers whose collected text is parsed again.
#include <algorithm>

#include "block.h"
#include "scan.h"

namespace markdown::detail {

// ---- Block quotes ----

bool terminateBlockquote(std::string_view data, std::size_t beg, std::size_t end) {
  if (isEmpty(data.substr(beg)) == 0) return false;
  if (end >= data.size()) return true;
  std::string_view next = data.substr(end);
  return quotePrefix(next) == 0 && isEmpty(next) == 0;
}

namespace {

// Past this many bytes of lines, a quote sizes its buffers for the rest at once.
constexpr std::size_t kQuoteReserveAfter = 16 * 1024;

// The end of a stretch of `data` from `beg` (a line start in a quote whose text starts at
// data[0]) that holds no '`' or '~', past the line [beg, lf] at least when it holds none: the
// offset of the first such byte, or the end of the stretch searched. The stretch grows with the
// part of the quote already read, so a quote that ends soon does not search far beyond itself.
std::size_t fenceFreeUntil(std::string_view data, std::size_t beg, std::size_t lf) {
  const std::size_t limit =
      std::min(data.size(), std::max(lf + 1, beg + std::max<std::size_t>(beg, 256)));
  return std::min(limit, findEither(data.substr(0, limit), beg, '`', '~'));
}

}  // namespace

std::size_t quote(parser& p, Buffer& out, std::string_view data) {
  Buffer raw;
  const bool fenced = (p.flags & EXTENSION_FENCED_CODE) != 0;
  // Lines without the quote marker go into `raw` as they are: a run of them, [runStart,
  // runEnd) of `data`, with one append.
  std::size_t runStart = 0;
  std::size_t runEnd = 0;
  // A quote's lines are at most the rest of the text: once they pass a few pages, that bound
  // is reserved whole, so a long quote is copied once, not again at each doubling.
  auto reserveFor = [&](std::size_t n, std::size_t at) {
    if (raw.size() + n > raw.capacity() && raw.size() >= kQuoteReserveAfter) {
      raw.reserve(raw.size() + (data.size() - at));
    }
  };
  auto flushRun = [&] {
    reserveFor(runEnd - runStart, runStart);
    raw.append(data.substr(runStart, runEnd - runStart));
    runStart = runEnd;
  };
  std::size_t fenceFree = 0;  // [.., fenceFree) holds no '`' or '~'
  std::size_t beg = 0;
  std::size_t end = 0;
  while (beg < data.size()) {
    std::size_t lf = data.find('\n', beg);
    if (lf == npos) lf = data.size();
    // A fenced block that opens anywhere on the line is taken whole, whatever it holds; a line
    // without fence bytes cannot open one.
    end = std::min(lf + 1, data.size());
    if (fenced) {
      if (lf >= fenceFree) fenceFree = fenceFreeUntil(data, beg, lf);
      if (lf >= fenceFree) end = quoteLineEnd(p, data, beg, lf);
    }

    if (std::size_t prefix = quotePrefix(data.substr(beg)); prefix > 0) {
      flushRun();
      reserveFor(end - beg - prefix, beg + prefix);
      raw.append(data.substr(beg + prefix, end - beg - prefix));
      runStart = runEnd = end;
    } else if (terminateBlockquote(data, beg, end)) {
      break;
    } else {
      if (runEnd != beg) {
        flushRun();
        runStart = beg;
      }
      runEnd = end;
    }
    beg = end;
  }
  flushRun();

  Buffer inner;
  // Rendered, a long quote's blocks come to about the size of its lines.
  if (raw.size() >= kQuoteReserveAfter) inner.reserve(raw.size() + raw.size() / 4);
  if (!raw.empty()) block(p, inner, raw);
  Buffer().swap(raw);  // a long quote is held as its lines, its blocks and the output: one less
  p.r->BlockQuote(out, inner);
  return end;
}

// ---- Lists ----

std::size_t list(parser& p, Buffer& out, std::string_view data, std::int64_t flags) {
  flags |= LIST_ITEM_BEGINNING_OF_LIST;
  std::size_t i = 0;
  auto items = [&p, &out, data, &flags, &i]() {
    while (i < data.size()) {
      std::size_t n = listItem(p, out, data.substr(i), flags);
      i += n;
      if (n == 0 || (flags & LIST_ITEM_END_OF_LIST)) break;
      flags &= ~LIST_ITEM_BEGINNING_OF_LIST;
    }
    return true;
  };
  p.r->List(out, items, flags);
  return i;
}

std::size_t listItem(parser& p, Buffer& out, std::string_view data, std::int64_t& flags) {
  std::size_t itemIndent = 0;
  while (itemIndent < 3 && itemIndent < data.size() && data[itemIndent] == ' ') ++itemIndent;

  std::size_t i = uliPrefix(data);
  if (i == 0) i = oliPrefix(data);
  if (i == 0) {
    i = dliPrefix(data);
    if (i > 0) flags &= ~LIST_TYPE_TERM;
  }
  if (i == 0) {
    if (!(flags & LIST_TYPE_DEFINITION)) return 0;
    flags |= LIST_TYPE_TERM;
  }

  while (i < data.size() && data[i] == ' ') ++i;
  Buffer raw;
  std::size_t line = i;
  if (i > 0) {
    // The rest of the marker's line; a term without indentation is collected below instead.
    std::size_t lf = data.find('\n', i);
    line = lf == npos ? data.size() : lf + 1;
    raw.append(data.substr(i, line - i));
  }

  bool containsBlankLine = false;
  std::size_t sublist = 0;
  bool reachedEnd = true;
  while (line < data.size()) {
    std::size_t lf = data.find('\n', line);
    std::size_t next = lf == npos ? data.size() : lf + 1;
    std::string_view current = data.substr(line, next - line);

    if (isEmpty(current) > 0) {
      containsBlankLine = true;
      raw.append(current);
      line = next;
      continue;
    }

    std::size_t indent = 0;
    while (indent < 4 && indent < current.size() && current[indent] == ' ') ++indent;
    std::string_view chunk = current.substr(indent);

    bool stop = false;
    if ((uliPrefix(chunk) > 0 && !isHRule(chunk)) || oliPrefix(chunk) > 0 || dliPrefix(chunk) > 0) {
      if (containsBlankLine) {
        bool ordered = (flags & LIST_TYPE_ORDERED) != 0;
        if (indent <= itemIndent &&
            ((ordered && uliPrefix(chunk) > 0) || (!ordered && oliPrefix(chunk) > 0))) {
          flags |= LIST_ITEM_END_OF_LIST;
          stop = true;
        } else {
          flags |= LIST_ITEM_CONTAINS_BLOCK;
        }
      }
      if (!stop) {
        if (indent <= itemIndent) {
          stop = true;
        } else if (sublist == 0) {
          sublist = raw.size();
        }
      }
    } else if (isPrefixHeader(p, chunk)) {
      if (containsBlankLine && indent < 4) {
        flags |= LIST_ITEM_END_OF_LIST;
        stop = true;
      } else {
        flags |= LIST_ITEM_CONTAINS_BLOCK;
      }
    } else if (containsBlankLine && indent < 4) {
      // The item ends; a definition list goes on when a ':' line follows the next line or
      // the first non-empty line after it.
      bool goesOn = false;
      if ((flags & LIST_TYPE_DEFINITION) && next + 1 < data.size()) {
        std::size_t after = data.find('\n', next);
        if (after == npos) after = data.size() - 1;
        while (after + 1 < data.size() && data[after] == '\n') ++after;
        goesOn = data[next] == ':' || data[after] == ':';
      }
      if (!goesOn) flags |= LIST_ITEM_END_OF_LIST;
      stop = true;
    } else if (containsBlankLine) {
      flags |= LIST_ITEM_CONTAINS_BLOCK;
    }

    if (stop) {
      reachedEnd = false;
      break;
    }
    raw.append(chunk);
    containsBlankLine = false;
    line = next;
  }
  if (reachedEnd) flags |= LIST_ITEM_END_OF_LIST;

  Buffer text;
  std::string_view body = raw;
  auto parseBlocks = [&p, &text](std::string_view part) {
    if (!part.empty()) block(p, text, part);
  };
  if ((flags & LIST_ITEM_CONTAINS_BLOCK) && !(flags & LIST_TYPE_TERM)) {
    if (sublist > 0) {
      parseBlocks(body.substr(0, sublist));
      parseBlocks(body.substr(sublist));
    } else {
      parseBlocks(body);
    }
  } else if (sublist > 0) {
    p.inlineSpans(text, body.substr(0, sublist));
    parseBlocks(body.substr(sublist));
  } else {
    p.inlineSpans(text, body);
  }

  while (!text.empty() && text.back() == '\n') text.pop_back();
  Buffer().swap(raw);  // as in a quote: the item's lines are done with
  p.r->ListItem(out, text, flags);
  return line;
}

}  // namespace markdown::detail
