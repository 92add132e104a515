// The look-ahead index must answer exactly what a plain scan answers: random texts built from
// fence, HTML and quote fragments are searched both ways at every position.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "block.h"
#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

using detail::parser;
using detail::textIndex;

std::string randomText(std::mt19937& rng, const std::vector<std::string_view>& pieces, int count) {
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string s;
  for (int k = 0; k < count; ++k) s += pieces[pick(rng)];
  return s + "\n";
}

/// A parser whose searches scan: its innermost block text is unrelated to what it searches.
struct ScanningParser {
  explicit ScanningParser(RecordingRenderer* r, std::int64_t flags) {
    p.r = r;
    p.flags = flags;
    p.blockText = &elsewhere;
  }
  std::string other = "unrelated\n";
  textIndex elsewhere{other};
  parser p;
};

struct IndexedParser {
  IndexedParser(RecordingRenderer* r, std::int64_t flags, std::string_view text)
      : scope((init(r, flags), p), text) {}
  int init(RecordingRenderer* r, std::int64_t flags) {
    p.r = r;
    p.flags = flags;
    return 0;
  }
  parser p;
  detail::blockTextScope scope;
};

TEST(LookAhead, FencesMatchAPlainScan) {
  std::mt19937 rng(7);
  const std::vector<std::string_view> pieces = {"```", "~~~", "````", "`",   " ",  "\n", "\n",
                                                "go",  "{",   "}",    "a b", "\t", "> "};
  for (int round = 0; round < 400; ++round) {
    std::string text = randomText(rng, pieces, 30);
    RecordingRenderer r;
    ScanningParser scan(&r, kExt95);
    IndexedParser indexed(&r, kExt95, text);
    detail::quoteFenceScanner lines(indexed.p, text);
    std::size_t lineStart = 0;
    for (std::size_t j = 0; j < text.size(); ++j) {
      if (j == lineStart) lines.startLine(j, text.find('\n', j));
      std::string_view from = std::string_view(text).substr(j);
      for (bool render : {false, true}) {
        Buffer a, b;
        std::size_t want = detail::fencedCodeBlock(scan.p, a, from, render);
        EXPECT_EQ(detail::fencedCodeBlock(indexed.p, b, from, render), want) << text << j;
        EXPECT_EQ(a, b);
      }
      if (text[j] != '\n') {
        Buffer none;
        EXPECT_EQ(lines.fenceAt(j), detail::fencedCodeBlock(scan.p, none, from, false))
            << text << j;
      } else {
        lineStart = j + 1;
      }
    }
  }
}

TEST(LookAhead, FirstPassFencesMatchAPlainScan) {
  // Outside any block: raw input with CR bytes, maybe without a final LF, searched from every
  // line start the way the first pass does.
  std::mt19937 rng(5);
  const std::vector<std::string_view> pieces = {"```", "~~~",  "`",  " ",  "\n", "\n",
                                                "\r",  "\r\n", "go", "\t", "x"};
  for (int round = 0; round < 400; ++round) {
    std::string text = randomText(rng, pieces, 30);
    if (round % 2 == 0) text.pop_back();
    RecordingRenderer r;
    ScanningParser scan(&r, kExt95);
    parser raw;
    raw.r = &r;
    raw.flags = kExt95;
    for (std::size_t j = 0; j < text.size(); j = text.find('\n', j) + 1) {
      std::string_view from = std::string_view(text).substr(j);
      Buffer a, b;
      EXPECT_EQ(detail::fencedCodeBlock(raw, b, from, false),
                detail::fencedCodeBlock(scan.p, a, from, false))
          << text << j;
      if (text.find('\n', j) == std::string::npos) break;
    }
  }
}

TEST(LookAhead, HtmlEndsMatchAPlainScan) {
  std::mt19937 rng(11);
  const std::vector<std::string_view> pieces = {
      "<div>", "</div>", "<p>", "</p>", "</pre>", "<!--", "-->", "--", "<![CDATA[", "<![cdata[",
      "]]>",   "<hr>",   "<hr", "</",   ">",      " ",    "\n",  "\n", "\n\n",      "x"};
  for (std::int64_t flags : {kExt95, kExt95 | EXTENSION_LAX_HTML_BLOCKS}) {
    for (int round = 0; round < 400; ++round) {
      std::string text = randomText(rng, pieces, 25);
      RecordingRenderer r;
      ScanningParser scan(&r, flags);
      IndexedParser indexed(&r, flags, text);
      for (std::size_t j = text.find('<'); j != std::string::npos; j = text.find('<', j + 1)) {
        std::string_view from = std::string_view(text).substr(j);
        for (bool render : {false, true}) {
          Buffer a, b;
          std::size_t want = detail::html(scan.p, a, from, render);
          EXPECT_EQ(detail::html(indexed.p, b, from, render), want) << text << j;
          EXPECT_EQ(a, b);
        }
      }
    }
  }
}

TEST(LookAhead, HostileDocumentsKeepTheirMeaning) {
  // Unclosed fences everywhere: none of them is code, and the document is one paragraph per
  // blank-line-separated chunk.
  std::string fences;
  for (int k = 0; k < 3000; ++k) fences += "```x\n";
  std::string got = blocks(fences, kExt95);
  EXPECT_EQ(got.find("BlockCode"), std::string::npos);

  // A closing line at the end closes the first fence: the rest is its code.
  got = blocks(fences + "```\n", kExt95);
  EXPECT_EQ(got.rfind("BlockCode('```x\\n", 0), 0u);
  EXPECT_TRUE(got.ends_with("```x\\n','x')"));
  EXPECT_EQ(got.size(), fences.size() - 5 + 2999 + std::string_view("BlockCode('','x')").size());

  // A quote of thousands of lines, each opening a fence that nothing closes.
  std::string quote;
  for (int k = 0; k < 3000; ++k) quote += "> ```go\n> text ~~~~\n";
  got = blocks(quote, kExt95);
  EXPECT_EQ(got.rfind("BlockQuote(", 0), 0u);
  EXPECT_EQ(got.find("BlockCode"), std::string::npos);

  // HTML openers that never close.
  std::string html;
  for (int k = 0; k < 3000; ++k) html += "<div>\n\n<!--\n\n<![CDATA[\n\n";
  got = blocks(html, kExt95);
  EXPECT_EQ(got.find("BlockHtml"), std::string::npos);
}

}  // namespace
}  // namespace markdown::testing
