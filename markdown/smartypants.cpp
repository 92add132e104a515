// Smart punctuation: typewriter quotes, dashes, ellipses, fractions and symbols become HTML
// character references in the text written by NormalText.
#include <string_view>

#include "ansi_internal.h"
#include "entities.h"
#include "markdown/ansi.h"
#include "text/ascii.h"
#include "text/caret.h"

namespace markdown {
namespace detail {
namespace {

using text::asciiLower;
using text::isAsciiDigit;
using text::isAsciiPunct;
using text::isAsciiSpace;

// NUL counts as a boundary, so the start and the end of the text (where `at` and Smartypants
// supply 0) behave like a space or punctuation next to a quote or dash.
bool wordBoundary(char c) { return c == 0 || isAsciiSpace(c) || isAsciiPunct(c); }

// text[i], or 0 past the end.
char at(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }

// Decides whether a quote between `previousChar` and `nextChar` opens or closes, writes
// "&lXquo;" or "&rXquo;" for the quote letter X, and records the decision in `open`.
bool smartQuoteHelper(Buffer& out, char previousChar, char nextChar, char quote, bool& open) {
  // The enumerators' order matters: their values index the rows and columns of kDecision below.
  enum Class { kNone, kSpace, kPunct, kOther };
  auto classify = [](char c) {
    if (c == 0) return kNone;
    if (isAsciiSpace(c)) return kSpace;
    if (isAsciiPunct(c)) return kPunct;
    return kOther;
  };
  // 'o' opens, 'c' closes, 't' toggles; rows by the previous byte, columns by the next.
  static constexpr char kDecision[4][5] = {"tcco", "otoo", "ccto", "cccc"};
  // Each row is a five-byte literal with its terminator, but only columns 0 to 3 are reached.
  // Traces: space before and a letter after gives row "otoo", column 3, 'o', so the quote opens;
  // any letter before gives row "cccc", so the quote closes; punctuation on both sides gives 't',
  // which flips the previous decision stored in `open`.
  switch (kDecision[classify(previousChar)][classify(nextChar)]) {
    case 'o':
      open = true;
      break;
    case 'c':
      open = false;
      break;
    default:
      open = !open;
      break;
  }
  // With quote 'd' this writes "&ldquo;" or "&rdquo;", with 's' "&lsquo;" or "&rsquo;", and with
  // 'a' "&laquo;" or "&raquo;".
  out += '&';
  out += open ? 'l' : 'r';
  out += quote;
  out += "quo;";
  return true;
}

// Every callback gets `text` starting at its trigger byte and returns how many bytes after that
// byte it consumed. Smartypants adds that count to its index, so 0 means only the quote itself was
// used.
std::size_t smartDoubleQuoteVariant(Buffer& out, smartypantsData& data, char previousChar,
                                    std::string_view text, char quote) {
  smartQuoteHelper(out, previousChar, at(text, 1), quote, data.inDoubleQuote);
  return 0;
}

std::size_t smartDoubleQuote(Buffer& out, smartypantsData& data, char previousChar,
                             std::string_view text) {
  return smartDoubleQuoteVariant(out, data, previousChar, text, 'd');
}

std::size_t smartAngledDoubleQuote(Buffer& out, smartypantsData& data, char previousChar,
                                   std::string_view text) {
  return smartDoubleQuoteVariant(out, data, previousChar, text, 'a');
}

// "&quot;" is six bytes: returning 5 consumes all of them, and the quote is decided by the byte at
// index 6. "&#0;" is consumed whole and writes nothing. Any other '&' is written unchanged.
std::size_t smartAmpVariant(Buffer& out, smartypantsData& data, char previousChar,
                            std::string_view text, char quote) {
  if (text.starts_with("&quot;")) {
    smartQuoteHelper(out, previousChar, at(text, 6), quote, data.inDoubleQuote);
    return 5;
  }
  if (text.starts_with("&#0;")) return 3;
  out += '&';
  return 0;
}

std::size_t smartAmp(Buffer& out, smartypantsData& data, char previousChar, std::string_view text) {
  return smartAmpVariant(out, data, previousChar, text, 'd');
}

std::size_t smartAmpAngledQuote(Buffer& out, smartypantsData& data, char previousChar,
                                std::string_view text) {
  return smartAmpVariant(out, data, previousChar, text, 'a');
}

// Two single quotes act as one double quote and consume both bytes. A quote before s, t, m, d, re,
// ll or ve (any case) that ends a word becomes an apostrophe, and only the quote is consumed. For
// "it's", `text` is "'s", so "&rsquo;" is written and the 's' is copied later as plain text. Other
// single quotes pair through inSingleQuote.
std::size_t smartSingleQuote(Buffer& out, smartypantsData& data, char previousChar,
                             std::string_view text) {
  if (text.size() >= 2) {
    const char t1 = asciiLower(text[1]);
    if (t1 == '\'') {
      smartQuoteHelper(out, previousChar, at(text, 2), 'd', data.inDoubleQuote);
      return 1;
    }
    if ((t1 == 's' || t1 == 't' || t1 == 'm' || t1 == 'd') &&
        (text.size() == 2 || wordBoundary(text[2]))) {
      out += "&rsquo;";
      return 0;
    }
    if (text.size() >= 3) {
      const char t2 = asciiLower(text[2]);
      if (((t1 == 'r' && t2 == 'e') || (t1 == 'l' && t2 == 'l') || (t1 == 'v' && t2 == 'e')) &&
          (text.size() == 3 || wordBoundary(text[3]))) {
        out += "&rsquo;";
        return 0;
      }
    }
  }
  smartQuoteHelper(out, previousChar, at(text, 1), 's', data.inSingleQuote);
  return 0;
}

// "(c)", "(r)" and "(tm)" match in any case, and the return value consumes the whole group up to
// ')'.
std::size_t smartParens(Buffer& out, smartypantsData&, char, std::string_view text) {
  if (text.size() >= 3) {
    const char t1 = asciiLower(text[1]);
    const char t2 = asciiLower(text[2]);
    if (t1 == 'c' && t2 == ')') {
      out += "&copy;";
      return 2;
    }
    if (t1 == 'r' && t2 == ')') {
      out += "&reg;";
      return 2;
    }
    if (t1 == 't' && t2 == 'm' && text.size() >= 4 && text[3] == ')') {
      out += "&trade;";
      return 3;
    }
  }
  out += '(';
  return 0;
}

// "--" becomes an em dash. A lone dash with a boundary on both sides, as in "a - b", becomes an en
// dash. A dash that ends the text always stays '-'.
std::size_t smartDash(Buffer& out, smartypantsData&, char previousChar, std::string_view text) {
  if (text.size() >= 2) {
    if (text[1] == '-') {
      out += "&mdash;";
      return 1;
    }
    if (wordBoundary(previousChar) && wordBoundary(text[1])) {
      out += "&ndash;";
      return 0;
    }
  }
  out += '-';
  return 0;
}

// Three dashes make an em dash and two an en dash. A run of four is written as "---" followed by
// the next dash handled on its own.
std::size_t smartDashLatex(Buffer& out, smartypantsData&, char, std::string_view text) {
  if (text.starts_with("---")) {
    out += "&mdash;";
    return 2;
  }
  if (text.starts_with("--")) {
    out += "&ndash;";
    return 1;
  }
  out += '-';
  return 0;
}

// Both the spaced and the unspaced form consume every byte of the ellipsis.
std::size_t smartPeriod(Buffer& out, smartypantsData&, char, std::string_view text) {
  if (text.starts_with("...")) {
    out += "&hellip;";
    return 2;
  }
  if (text.starts_with(". . .")) {
    out += "&hellip;";
    return 4;
  }
  out += '.';
  return 0;
}

std::size_t smartBacktick(Buffer& out, smartypantsData& data, char previousChar,
                          std::string_view text) {
  if (text.starts_with("``")) {
    smartQuoteHelper(out, previousChar, at(text, 2), 'd', data.inDoubleQuote);
    return 1;
  }
  out += '`';
  return 0;
}

// After a fraction: the end of the text, or a boundary other than "/".
bool fractionEnd(std::string_view text, std::size_t i) {
  // Excluding '/' keeps "1/2/3" from becoming a fraction. A '/' right after the denominator fails
  // this test.
  return i == text.size() || (wordBoundary(text[i]) && text[i] != '/');
}

// Each text byte is lowercased before the comparison, so `suffix` must be written in lower case. A
// suffix that would run past the end of the text never matches.
bool hasSuffix(std::string_view text, std::size_t i, std::string_view suffix) {
  if (text.size() < i + suffix.size()) return false;
  for (std::size_t k = 0; k < suffix.size(); ++k) {
    if (asciiLower(text[i + k]) != suffix[k]) return false;
  }
  return true;
}

// This variant is registered only for '1' and '3'. " 1/2 " gives "&frac12;" with "1/2" consumed.
// "1/4th" gives "&frac14;", and "th" is copied afterwards as plain text. A number glued to a word
// or to a preceding '/' is left alone.
std::size_t smartNumber(Buffer& out, smartypantsData&, char previousChar, std::string_view text) {
  if (wordBoundary(previousChar) && previousChar != '/' && text.size() >= 3) {
    if (text.starts_with("1/2") && fractionEnd(text, 3)) {
      out += "&frac12;";
      return 2;
    }
    if (text.starts_with("1/4") && (fractionEnd(text, 3) || hasSuffix(text, 3, "th"))) {
      out += "&frac14;";
      return 2;
    }
    if (text.starts_with("3/4") && (fractionEnd(text, 3) || hasSuffix(text, 3, "ths"))) {
      out += "&frac34;";
      return 2;
    }
  }
  out += text[0];
  return 0;
}

// text[0] is a digit from 1 to 9, so numEnd is at least 1, and that lets denStart == 0 mean that
// no separator was found. The separator is either the three-byte sequence compared below, which
// must have a byte after it, or '/'. Trace for "22/7 ": numEnd = 2, denStart = 3, denEnd = 4. The
// space passes fractionEnd, so "<sup>22</sup>&frasl;<sub>7</sub>" is written and 3 is returned.
// The caller's ++i then lands on the space.
std::size_t smartNumberGeneric(Buffer& out, smartypantsData&, char previousChar,
                               std::string_view text) {
  if (wordBoundary(previousChar) && previousChar != '/' && text.size() >= 3) {
    std::size_t numEnd = 0;
    while (numEnd < text.size() && isAsciiDigit(text[numEnd])) ++numEnd;
    std::size_t denStart = 0;
    if (text.size() > numEnd + 3 && text.substr(numEnd, 3) == "\xE2\x81\x84") {
      denStart = numEnd + 3;
    } else if (text.size() >= numEnd + 2 && text[numEnd] == '/') {
      denStart = numEnd + 1;
    }
    if (denStart != 0) {
      std::size_t denEnd = denStart;
      while (denEnd < text.size() && isAsciiDigit(text[denEnd])) ++denEnd;
      if (denEnd != denStart && fractionEnd(text, denEnd)) {
        out += "<sup>";
        out += text.substr(0, numEnd);
        out += "</sup>&frasl;<sub>";
        out += text.substr(denStart, denEnd - denStart);
        out += "</sub>";
        return denEnd - 1;
      }
    }
  }
  out += text[0];
  return 0;
}

// Everything from '<' up to and including the next '>' is copied escaped, with no smart
// punctuation inside it. Returning `close` makes the caller resume after the '>'. With no '>' the
// rest of the text is copied and the loop ends.
std::size_t smartLeftAngle(Buffer& out, smartypantsData&, char, std::string_view text) {
  std::size_t close = text.find('>');
  if (close == std::string_view::npos) {
    text::appendEscShown(out, text);
    return text.size();
  }
  text::appendEscShown(out, text.substr(0, close + 1));
  return close;
}

}  // namespace

// The table is indexed by byte value, and a null entry means the byte is copied as plain text.
// Without the dashes flag, '-' has no entry. '0' never has an entry, so a fraction cannot start
// with 0.
std::shared_ptr<const smartypantsRenderer> makeSmartypantsTable(std::int64_t flags) {
  auto r = std::make_shared<smartypantsRenderer>();
  auto& t = r->callbacks;
  const bool angled = flags & ANSI_SMARTYPANTS_ANGLED_QUOTES;
  t['"'] = angled ? smartAngledDoubleQuote : smartDoubleQuote;
  t['&'] = angled ? smartAmpAngledQuote : smartAmp;
  t['\''] = smartSingleQuote;
  t['('] = smartParens;
  if (flags & ANSI_SMARTYPANTS_DASHES) {
    t['-'] = (flags & ANSI_SMARTYPANTS_LATEX_DASHES) ? smartDashLatex : smartDash;
  }
  t['.'] = smartPeriod;
  if (flags & ANSI_SMARTYPANTS_FRACTIONS) {
    for (char c = '1'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] = smartNumberGeneric;
  } else {
    t['1'] = smartNumber;
    t['3'] = smartNumber;
  }
  t['<'] = smartLeftAngle;
  t['`'] = smartBacktick;
  return r;
}

}  // namespace detail

// The quote state is created fresh on each call, so quotes pair only within one text. Between
// triggers, runs of plain bytes are flushed from `mark` through appendSourceDecoded.
void Ansi::Smartypants(Buffer& out, std::string_view text) const {
  detail::smartypantsData data;
  const auto& table = smartypants->callbacks;
  std::size_t mark = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    detail::smartCallback cb = table[static_cast<unsigned char>(text[i])];
    if (cb == nullptr) continue;
    if (i > mark) detail::appendSourceDecoded(out, text.substr(mark, i - mark));
    // The callback sees the previous source byte, not the output. After `i` advances past the
    // consumed bytes, `mark` points just beyond them.
    i += cb(out, data, i > 0 ? text[i - 1] : '\0', text.substr(i));
    mark = i + 1;
  }
  if (mark < text.size()) detail::appendSourceDecoded(out, text.substr(mark));
}

}  // namespace markdown
