// Block dispatch, the shared line-start tests, headers, rules, title blocks and paragraphs.
#include "block.h"

#include <utf8proc.h>

#include <stdexcept>

namespace markdown::detail {

// Out of line: the scope stores its own address in the parser (and takes it back when it
// ends), which the compiler's dangling-pointer check cannot follow across an inlined scope.
indexScope::indexScope(parser& p, std::string_view data) : p_(p), saved_(p.index) {
  // When the parser already holds an index over exactly this span (same start pointer and size),
  // that index is reused and none is built here.
  if (saved_ != nullptr && saved_->text.data() == data.data() &&
      saved_->text.size() == data.size()) {
    return;
  }
  p_.index = &index_.emplace(data);
}

namespace {

/// Offset of the LF that ends the line starting at `i`, or data.size() when there is none.
std::size_t lineEnd(std::string_view data, std::size_t i) {
  std::size_t lf = data.find('\n', i);
  return lf == npos ? data.size() : lf;
}

/// Offset after the line starting at `i` (after its LF).
std::size_t nextLine(std::string_view data, std::size_t i) {
  std::size_t lf = lineEnd(data, i);
  // A last line without an LF ends at data.size(), so the result never runs past the end.
  return lf < data.size() ? lf + 1 : lf;
}

// Only plain spaces count, never tabs, and at most `limit` of them; a limit of npos skips every
// space.
std::size_t skipSpaces(std::string_view data, std::size_t i, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && i < data.size() && data[i] == ' ') {
    ++i;
    ++n;
  }
  return i;
}

void renderHeader(parser& p, Buffer& out, std::string_view text, std::int64_t level,
                  std::string_view id) {
  // The renderer gets a callback rather than text, so the inline spans are rendered into `out`
  // only if and when the renderer runs it.
  auto content = [&p, &out, text]() {
    p.inlineSpans(out, text);
    return true;
  };
  p.r->Header(out, content, level, id);
}

}  // namespace

// ---- Line-start tests ----

std::size_t isEmpty(std::string_view data) {
  // The length includes the LF: "  \nx" gives 3. A line holding anything besides spaces and tabs
  // gives 0, and so does a final blank line that has no LF.
  std::size_t i = 0;
  while (i < data.size() && data[i] != '\n') {
    if (data[i] != ' ' && data[i] != '\t') return 0;
    ++i;
  }
  return i < data.size() ? i + 1 : 0;
}

bool isHRule(std::string_view data) {
  // After at most three leading spaces, the first byte picks the rule character. "- - -" passes,
  // while "-*-" fails because another byte breaks the run.
  std::size_t i = skipSpaces(data, 0, 3);
  if (i >= data.size()) return false;
  char c = data[i];
  if (c != '*' && c != '-' && c != '_') return false;
  int n = 0;
  for (; i < data.size() && data[i] != '\n'; ++i) {
    if (data[i] == c) {
      ++n;
    } else if (data[i] != ' ') {
      return false;
    }
  }
  return n >= 3;
}

bool isPrefixHeader(const parser& p, std::string_view data) {
  if (data.empty() || data[0] != '#') return false;
  // With space headers on, the run of at most six '#' must be followed by a space: "#x" fails, and
  // so does "####### x", since byte 6 is a '#'.
  if (p.flags & EXTENSION_SPACE_HEADERS) {
    std::size_t level = 0;
    while (level < 6 && level < data.size() && data[level] == '#') ++level;
    if (level >= data.size() || data[level] != ' ') return false;
  }
  return true;
}

int isUnderlinedHeader(std::string_view data) {
  // The run of '=' or '-' may have trailing spaces but must end in an LF. The answer is the header
  // level: 1 for '=', 2 for '-'.
  if (data.empty() || (data[0] != '=' && data[0] != '-')) return 0;
  char c = data[0];
  std::size_t i = 1;
  while (i < data.size() && data[i] == c) ++i;
  while (i < data.size() && data[i] == ' ') ++i;
  if (i >= data.size() || data[i] != '\n') return 0;
  return c == '=' ? 1 : 2;
}

std::size_t quotePrefix(std::string_view data) {
  // The result is the offset after '>' and one optional space, so "  > a" gives 4.
  std::size_t i = skipSpaces(data, 0, 3);
  if (i >= data.size() || data[i] != '>') return 0;
  ++i;
  if (i < data.size() && data[i] == ' ') ++i;
  return i;
}

std::size_t codePrefix(std::string_view data) {
  // Only four spaces make a code line; a tab does not.
  return data.size() >= 4 && data.substr(0, 4) == "    " ? 4 : 0;
}

std::size_t uliPrefix(std::string_view data) {
  std::size_t i = skipSpaces(data, 0, 3);
  // A marker must be followed by a space: "- x" gives 2 and "-x" gives 0.
  if (i + 1 >= data.size()) return 0;
  if ((data[i] != '*' && data[i] != '+' && data[i] != '-') || data[i + 1] != ' ') return 0;
  return i + 2;
}

std::size_t oliPrefix(std::string_view data) {
  // There must be at least one digit, then ". ": " 12. x" gives 5.
  std::size_t i = skipSpaces(data, 0, 3);
  std::size_t digits = i;
  while (i < data.size() && ascii::isdigit(data[i])) ++i;
  if (i == digits || i + 1 >= data.size()) return 0;
  if (data[i] != '.' || data[i + 1] != ' ') return 0;
  return i + 2;
}

std::size_t dliPrefix(std::string_view data) {
  return data.size() >= 2 && data[0] == ':' && data[1] == ' ' ? 2 : 0;
}

bool isBackslashEscaped(std::string_view data, std::size_t i) {
  std::size_t backslashes = 0;
  while (i > backslashes && data[i - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Letters and numbers are kept, lowercased, and each run of other characters becomes one '-'. A
// hyphen is only added before a kept character once the name is nonempty, so there is none at
// either end: "Hello, World!" gives "hello-world".
std::string anchorName(std::string_view text) {
  std::string name;
  bool gap = false;
  std::size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t cp = -1;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    if (n <= 0) {  // an invalid byte is dropped like any other non-letter
      n = 1;
      cp = -1;
    }
    i += static_cast<std::size_t>(n);
    bool keep = false;
    if (cp >= 0) {
      switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
          keep = true;
          break;
        default:
          break;
      }
    }
    if (!keep) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '-';
    gap = false;
    utf8proc_uint8_t enc[4];
    auto len = utf8proc_encode_char(utf8proc_tolower(cp), enc);
    name.append(reinterpret_cast<const char*>(enc), static_cast<std::size_t>(len));
  }
  return name;
}

// ---- Dispatch ----

void block(parser& p, Buffer& out, std::string_view data) {
  // Every line test here assumes each line ends in an LF, so input without one is refused
  // outright.
  if (data.empty() || data.back() != '\n') {
    throw std::logic_error("block input is missing terminating newline");
  }
  // Beyond the nesting limit the data is dropped silently; the guard below decrements the count
  // again on every exit, exceptions included.
  if (p.nesting >= p.maxNesting) return;
  ++p.nesting;
  struct leave {
    parser& p;
    ~leave() { --p.nesting; }
  } guard{p};
  indexScope scope(p, data);

  // The order of tests sets precedence. The html, title-block, fenced-code and table steps can
  // return 0 and fall through to the later tests.
  while (!data.empty()) {
    std::size_t n = 0;
    if (isPrefixHeader(p, data)) {
      n = prefixHeader(p, out, data);
    } else if (data[0] == '<' && (n = html(p, out, data, true)) > 0) {
    } else if ((p.flags & EXTENSION_TITLEBLOCK) && data[0] == '%' &&
               (n = titleBlock(p, out, data, true)) > 0) {
    } else if ((n = isEmpty(data)) > 0) {
    } else if (codePrefix(data) > 0) {
      n = code(p, out, data);
    } else if ((p.flags & EXTENSION_FENCED_CODE) && startsWithFenceByte(data) &&
               (n = fencedCodeBlock(p, out, data, true)) > 0) {
    } else if (isHRule(data)) {
      p.r->HRule(out);
      // The rule's line is consumed up to its LF, not past it, so the next pass sees that LF as an
      // empty line.
      n = lineEnd(data, 0);
    } else if (quotePrefix(data) > 0) {
      n = quote(p, out, data);
    } else if ((p.flags & EXTENSION_TABLES) && (n = table(p, out, data)) > 0) {
    } else if (uliPrefix(data) > 0) {
      n = list(p, out, data, 0);
    } else if (oliPrefix(data) > 0) {
      n = list(p, out, data, LIST_TYPE_ORDERED);
    } else if ((p.flags & EXTENSION_DEFINITION_LISTS) && dliPrefix(data) > 0) {
      n = list(p, out, data, LIST_TYPE_DEFINITION);
    } else {
      n = paragraph(p, out, data);
    }
    // Every step above consumes at least its line. Only a renderer that never runs a list's
    // callback can leave it at 0; step over the line rather than loop forever.
    if (n == 0) n = nextLine(data, 0);
    data.remove_prefix(n);
  }
}

// ---- Headers and title blocks ----

std::size_t prefixHeader(parser& p, Buffer& out, std::string_view data) {
  // At most six '#' make the level, and all the spaces after them are skipped.
  std::int64_t level = 0;
  while (level < 6 && static_cast<std::size_t>(level) < data.size() &&
         data[static_cast<std::size_t>(level)] == '#') {
    ++level;
  }
  std::size_t i = skipSpaces(data, static_cast<std::size_t>(level), npos);
  std::size_t end = lineEnd(data, i);
  std::size_t skip = end;
  std::string_view id;

  // Given "# T {#x}\n", the id is "x", the text ends before "{#" with its spaces trimmed, and
  // `skip` stops after '}'. `end > 0` keeps `end - 1` from wrapping.
  if ((p.flags & EXTENSION_HEADER_IDS) && end > 0) {
    std::size_t open = i;
    while (open < end - 1 && !(data[open] == '{' && data[open + 1] == '#')) ++open;
    if (open < end - 1) {
      std::size_t close = data.find('}', open + 2);
      if (close != npos && close < end) {
        id = data.substr(open + 2, close - open - 2);
        skip = close + 1;
        end = open;
        while (end > 0 && data[end - 1] == ' ') --end;
      }
    }
  }

  while (end > 0 && data[end - 1] == '#' && !isBackslashEscaped(data, end - 1)) --end;
  while (end > 0 && data[end - 1] == ' ') --end;

  // A header with no text renders nothing, but its line is still consumed.
  if (end > i) {
    std::string_view text = data.substr(i, end - i);
    std::string autoId;
    // An explicit id wins. autoId holds the storage that `id` views until renderHeader returns.
    if (id.empty() && (p.flags & EXTENSION_AUTO_HEADER_IDS)) {
      autoId = anchorName(text);
      id = autoId;
    }
    renderHeader(p, out, text, level, id);
  }
  return skip;
}

std::size_t titleBlock(parser& p, Buffer& out, std::string_view data, bool /*doRender*/) {
  // Consecutive lines starting with '%' form the block. The returned offset stops at the last
  // line's LF, which block's loop then takes as an empty line.
  std::size_t end = 0;  // offset of the LF after the last '%' line
  std::size_t i = 0;
  while (i < data.size() && data[i] == '%') {
    end = lineEnd(data, i);
    i = end + 1;
  }
  p.r->TitleBlock(out, data.substr(0, end));
  return end;
}

// ---- Paragraphs ----

void renderParagraph(parser& p, Buffer& out, std::string_view data) {
  // Callers pass text that ends in an LF or is empty. That last byte is dropped, then spaces are
  // trimmed at both ends.
  if (data.empty()) return;
  data.remove_suffix(1);
  while (!data.empty() && data.front() == ' ') data.remove_prefix(1);
  while (!data.empty() && data.back() == ' ') data.remove_suffix(1);
  auto content = [&p, &out, data]() {
    p.inlineSpans(out, data);
    return true;
  };
  p.r->Paragraph(out, content);
}

namespace {

/// A definition list whose first term is the line at `prev`: the lines before it stay a
/// paragraph of their own, so the caller advances past both.
std::size_t paragraphThenDefinitions(parser& p, Buffer& out, std::string_view data,
                                     std::size_t prev) {
  renderParagraph(p, out, data.substr(0, prev));
  // The list parse starts at the term line, so its length is added to `prev`.
  return prev + list(p, out, data.substr(prev), LIST_TYPE_DEFINITION);
}

}  // namespace

std::size_t paragraph(parser& p, Buffer& out, std::string_view data) {
  // `prev` is the start of the last line taken into the paragraph, and `i` is the start of the
  // line being tested.
  std::size_t prev = 0;
  std::size_t i = 0;
  while (i < data.size()) {
    std::string_view current = data.substr(i);

    if (std::size_t n = isEmpty(current); n > 0) {
      // data[i + 1] is the next line's first byte only when the blank line is a bare LF, so only
      // then can a ':' line turn the previous line into a term.
      if ((p.flags & EXTENSION_DEFINITION_LISTS) && i + 1 < data.size() && data[i + 1] == ':') {
        return paragraphThenDefinitions(p, out, data, prev);
      }
      renderParagraph(p, out, data.substr(0, i));
      // The blank line is consumed along with the paragraph.
      return i + n;
    }

    if (i > 0) {
      // The previous line, from `prev` to its LF at i - 1, becomes the header, and the lines
      // before it a paragraph. For "a\nb\n==\n", prev is 2 and i is 4, giving paragraph "a",
      // header "b" and a return of 6.
      if (int level = isUnderlinedHeader(current); level > 0) {
        renderParagraph(p, out, data.substr(0, prev));
        std::string_view text = data.substr(prev, i - 1 - prev);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        std::string id;
        if (p.flags & EXTENSION_AUTO_HEADER_IDS) id = anchorName(text);
        renderHeader(p, out, text, level, id);
        return lineEnd(data, i);
      }
    }

    // The paragraph ends before the line and `i` is returned, so block's loop next starts at that
    // line.
    if ((p.flags & EXTENSION_LAX_HTML_BLOCKS) && current[0] == '<' &&
        html(p, out, current, false) > 0) {
      renderParagraph(p, out, data.substr(0, i));
      return i;
    }

    // A prefix header or a rule ends the paragraph even without a blank line between them.
    if (isPrefixHeader(p, current) || isHRule(current)) {
      renderParagraph(p, out, data.substr(0, i));
      return i;
    }

    if ((p.flags & EXTENSION_FENCED_CODE) && startsWithFenceByte(current)) {
      if (const fencedBlock b = findFencedBlock(p, current, true); b.end > 0) {
        renderParagraph(p, out, data.substr(0, i));
        // The block that ends the paragraph is the next block: render it here rather than
        // have it searched for again. A closing fence that ends the text without an LF closes
        // the paragraph but no block, so that case goes the long way.
        if (current[b.end - 1] != '\n') return i;
        renderFencedBlock(p, out, current, b);
        return i + b.end;
      }
    }

    // A line starting with ": " makes the line before it a term of a definition list.
    if ((p.flags & EXTENSION_DEFINITION_LISTS) && dliPrefix(current) > 0) {
      return paragraphThenDefinitions(p, out, data, prev);
    }

    // List items, quotes and code lines end a paragraph without a blank line only when this
    // extension is on.
    if ((p.flags & EXTENSION_NO_EMPTY_LINE_BEFORE_BLOCK) &&
        (uliPrefix(current) > 0 || oliPrefix(current) > 0 || quotePrefix(current) > 0 ||
         codePrefix(current) > 0)) {
      renderParagraph(p, out, data.substr(0, i));
      return i;
    }

    prev = i;
    i = nextLine(data, i);
  }
  // When nothing interrupted it, all of `data` is one paragraph.
  renderParagraph(p, out, data);
  return data.size();
}

}  // namespace markdown::detail
