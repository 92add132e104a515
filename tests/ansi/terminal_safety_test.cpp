// Control characters from a README never reach the terminal: the document's bytes pass a final
// filter that keeps only TAB, LF and the renderer's own colour sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"
#include "tests/ansi/styles.h"
#include "tests/ansi/visible.h"

namespace markdown {
namespace {

using testing::kStyleSequences;
using testing::visible;

// The first control character that is not TAB, LF or the start of an own sequence, as an
// offset; npos when the output is safe. Written apart from the renderer on purpose.
std::size_t firstUnsafe(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b) {
      bool own = false;
      for (auto seq : kStyleSequences) own = own || s.substr(i).starts_with(seq);
      if (!own) return i;
    } else if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
      return i;
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      return i;
    } else if (c >= 0x80 && c <= 0x9F) {
      // A continuation byte is fine only after a lead byte (valid or not, the lead decides).
      std::size_t k = i;
      while (k > 0 && (static_cast<unsigned char>(s[k - 1]) & 0xC0) == 0x80) --k;
      if (k == 0 || static_cast<unsigned char>(s[k - 1]) < 0xC2 || i - k >= 3) return i;
    }
  }
  return std::string_view::npos;
}

TEST(TerminalSafetyTest, FooterFilter) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"plain text unchanged", "a\tb\n\xE2\x80\xA2 \xC3\xA9", "a\tb\n\xE2\x80\xA2 \xC3\xA9"},
      {"own sequences kept", "\x1b[1;33mT\x1b[0;0m \x1b[9;30mx\x1b[0;34m",
       "\x1b[1;33mT\x1b[0;0m \x1b[9;30mx\x1b[0;34m"},
      {"other SGR shown", "\x1b[2J\x1b[0;36m", "^[[2J^[[0;36m"},
      {"OSC 52", "\x1b]52;c;ZXZpbA==\x07", "^[]52;c;ZXZpbA==^G"},
      {"title", "\x1b]0;pwned\x1b\\", "^[]0;pwned^[\\"},
      {"own after foreign", "\x1b\x1b[0;0m", "^[\x1b[0;0m"},
      {"truncated own", "x\x1b[0;0", "x^[[0;0"},
      {"BEL BS CR NUL DEL", std::string("a\x07\x08\r\0\x7f", 6), "a^G^H^M^@^?"},
      {"C1 in UTF-8",
       "\xC2\x9B"
       "31m\xC2\x9D",
       "^[[31m^[]"},
      {"stray C1 byte",
       "\x9b"
       "2J",
       "^[[2J"},
      {"continuation bytes of valid text kept", "\xE2\x80\x9C", "\xE2\x80\x9C"},
      {"invalid high bytes kept", "\xFF\xC3", "\xFF\xC3"},
  };
  Ansi a(80, 0, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer out = c.in;
    a.DocumentFooter(out);
    EXPECT_EQ(visible(out), visible(c.want));
    EXPECT_EQ(firstUnsafe(out), std::string_view::npos);
    EXPECT_EQ(firstUnsafe(c.in) == std::string_view::npos, c.in == c.want);  // the checker works
  }
}

TEST(TerminalSafetyTest, DoubleDecodingThroughOperations) {
  // "&amp;#27;" reaches Emphasis as "&#27;" (NormalText decoded it once); Emphasis decodes
  // again, and only the footer filter stands between that ESC and the terminal.
  Ansi a(80, 0, {});
  Buffer out;
  a.Paragraph(out, [&] {
    Buffer inner;
    a.NormalText(inner, "&amp;#27;]52;c;eA==&amp;#7;");
    a.Emphasis(out, inner);
    return true;
  });
  a.DocumentFooter(out);
  EXPECT_EQ(visible(out), visible("\x1b[0;35m^[]52;c;eA==^G\x1b[0;0m\n"));
}

// Every kind of block and span, with a hostile payload in place of "P".
TEST(TerminalSafetyTest, HostileDocuments) {
  const std::string payloads[] = {
      "\x1b[2J\x1b[H",
      "\x1b]52;c;ZXZpbA==\x07",
      "\x1b]0;title\x1b\\",
      "ring\x07",
      "back\x08\x08",
      "&#27;[2J",
      "&#13;",
      "&#x9d;",
      "&#x9b;31m",
      "&amp;#27;[2J",
      "&amp;amp;#27;",
      std::string("nul\0byte", 8),
      "\xC2\x9B"
      "31m",
      "\x9b"
      "31m",
      "del\x7f",
  };
  const std::string templates[] = {
      "P\n",
      "# P\n",
      "Title\n=====\nP\n",
      "a *P* b\n",
      "a **P** b\n",
      "a ***P*** b\n",
      "a ~~P~~ b\n",
      "a `P` b\n",
      "    P\n",
      "```\nP\n```\n",
      "- P\n- *P*\n  - P\n",
      "1. P\n\n2. P\n",
      "- [ ] P\n",
      "> P\n> > *P*\n",
      "| h |\n|---|\n| *P* |\n",
      "[P](http://h.example/P)\n",
      "[P][r]\n\n[r]: /P \"P\"\n",
      "![P](P)\n",
      "<http://h.example/P>\n",
      "http://h.example/P\n",
      "<div>\nP\n</div>\n",
      "a <span title=\"P\">b</span>\n",
      "a[^n] b\n\n[^n]: P\n",
      "a ^[P] b\n",
      "% P\n% P\n\nx\n",
      "Term P\n: def P\n",
      "a\\P\n",
      "---\n\nP\n",
  };
  const std::int64_t extensions = 0xFFFF;  // every extension bit
  for (std::int64_t flags : {std::int64_t{0}, ANSI_USE_SMARTYPANTS | ANSI_SMARTYPANTS_DASHES}) {
    auto r = AnsiRenderer(20, flags);
    for (const auto& t : templates) {
      for (const auto& p : payloads) {
        std::string md;
        for (char c : t) {
          if (c == 'P') {
            md += p;
          } else {
            md += c;
          }
        }
        std::string out = MarkdownOptions(md, r.get(), Options{extensions, {}});
        std::size_t bad = firstUnsafe(out);
        EXPECT_EQ(bad, std::string_view::npos)
            << "input: " << visible(md) << "\noutput: " << visible(out);
      }
    }
  }
}

TEST(TerminalSafetyTest, HostileDocumentsExactOutput) {
  // A few end-to-end renderings, to show the caret forms land where the text was.
  struct Case {
    const char* md;
    const char* want;
  };
  const Case cases[] = {
      {"a \x1b[2Jb &#27;c\n", "a ^[[2Jb ^[c\n"},
      {"*&amp;#27;[1m*\n", "\x1b[0;35m^[[1m\x1b[0;0m\n"},
      {"- x&#7;y\n", " \xE2\x80\xA2 x^Gy"},
      {"> q&#x9d;\n", "\xE2\x8E\xB8 q^[]\n"},
      {"# a&#13;b\n", "\x1b[1;33ma^Mb\x1b[0;0m"},
  };
  auto r = AnsiRenderer(80, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(visible(c.md));
    EXPECT_EQ(visible(MarkdownOptions(c.md, r.get(), Options{EXTENSION_SET_LORIX, {}})),
              visible(c.want));
  }
}

std::size_t countEsc(std::string_view s) {
  return static_cast<std::size_t>(std::ranges::count(s, '\x1b'));
}

// A document cannot write the renderer's style sequences, however it spells the ESC: every ESC
// in the output is one the renderer wrote for the document's structure, so replacing the
// payload with plain text leaves the number of ESC bytes unchanged, and the payload is shown
// with its ESC in caret notation.
TEST(TerminalSafetyTest, DocumentCannotSpellOwnSequences) {
  const std::string spellings[] = {"\x1b", "&#27;", "&#x1b;", "&#X1B;", "&amp;#27;"};
  const std::string templates[] = {
      "# P\n",
      "P\n",
      "- P\n- b\n",
      "> P\n",
      "| h |\n|---|\n| P |\n",
      "a `P` b\n",
      "```\nP\n```\n",
      "    P\n",
      "[P](http://h.example/)\n",
      "a *P* b\n",
      "a **P** b\n",
      "a ***P*** b\n",
      "a ~~P~~ b\n",
      "> - *P*\n",
      "Term\n: P\n",
      "% P\n\nx\n",
      "a[^n]\n\n[^n]: P\n",
  };
  auto fill = [](std::string_view t, std::string_view payload) {
    std::string md;
    for (char c : t) {
      if (c == 'P') {
        md += payload;
      } else {
        md += c;
      }
    }
    return md;
  };
  for (std::int64_t flags : {std::int64_t{0}, ANSI_USE_SMARTYPANTS | ANSI_SMARTYPANTS_DASHES}) {
    auto r = AnsiRenderer(80, flags);
    for (const auto& t : templates) {
      const std::size_t benign =
          countEsc(MarkdownOptions(fill(t, "x[1;33mx"), r.get(), Options{0xFFFF, {}}));
      for (const auto& esc : spellings) {
        for (std::string_view seq : kStyleSequences) {
          std::string payload = esc + std::string(seq.substr(1)) + "x";
          std::string md = fill(t, payload);
          std::string out = MarkdownOptions(md, r.get(), Options{0xFFFF, {}});
          SCOPED_TRACE("input: " + visible(md) + "\noutput: " + visible(out));
          EXPECT_EQ(countEsc(out), benign);
          // Shown as text wherever the document's ESC is decoded (a title block is written
          // undecoded, "&amp;#27;" is decoded to ESC only where text is decoded twice, and in a
          // link's text the sequence's "[" opens the link).
          if (!t.starts_with('%') && esc != "&amp;#27;") {
            std::string shown = t.starts_with('[') ? "^[" : "^[" + std::string(seq.substr(1));
            EXPECT_NE(out.find(shown), std::string::npos);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace markdown
