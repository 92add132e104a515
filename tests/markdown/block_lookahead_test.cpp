// The block grammar's searches ahead must answer exactly what a plain scan answers: random texts
// built from fence, HTML and quote fragments are searched both ways at every position, with the
// text being parsed indexed (as `block` and the first pass search) and without (a direct call).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "block.h"
#include "tests/markdown/block_oracles.h"
#include "tests/markdown/block_testing.h"

namespace markdown::testing {
namespace {

using detail::npos;
using detail::parser;

std::string randomText(std::mt19937& rng, const std::vector<std::string_view>& pieces, int count) {
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string s;
  for (int k = 0; k < count; ++k) s += pieces[pick(rng)];
  return s + "\n";
}

/// A parser whose searches use the index of `text`, as inside `block`.
struct IndexedParser {
  IndexedParser(RecordingRenderer* r, std::int64_t flags, std::string_view text)
      : scope((init(r, flags), p), text) {}
  int init(RecordingRenderer* r, std::int64_t flags) {
    p.r = r;
    p.flags = flags;
    return 0;
  }
  parser p;
  detail::indexScope scope;
};

/// A parser with no text being parsed: each search indexes its own text.
struct DirectParser {
  DirectParser(RecordingRenderer* r, std::int64_t flags) {
    p.r = r;
    p.flags = flags;
  }
  parser p;
};

std::string show(std::string_view text, std::size_t j) {
  return "at " + std::to_string(j) + " of '" + std::string(text) + "'";
}

TEST(LookAhead, FenceLinesMatchAPlainScan) {
  std::mt19937 rng(3);
  const std::vector<std::string_view> pieces = {"```", "~~~", "````", "`", "~",  " ",  "   ",
                                                "go",  "{",   "}",    "a", "\t", "\r", "\n"};
  for (int round = 0; round < 3000; ++round) {
    std::string text = randomText(rng, pieces, 12);
    if (round % 3 == 0) text.pop_back();  // a last line without LF
    const std::string_view t = text;
    // One scanner per line, asked at every byte in order, as the quote search asks.
    for (std::size_t beg = 0; beg < t.size();) {
      std::size_t lf = std::min(t.find('\n', beg), t.size());
      for (bool optional : {false, true}) {
        detail::fenceLineScanner opening(t, beg), closing(t, beg);
        for (std::size_t j = beg; j < lf; ++j) {
          std::string_view from = t.substr(j);
          std::string_view got, want;
          auto a = opening.at(j, &got, {}, optional);
          auto b = oracle::isFenceLine(from, &want, {}, optional);
          ASSERT_EQ(a, b) << show(t, j);
          if (a.first > 0) {
            ASSERT_EQ(got, want) << show(t, j);
          }
          ASSERT_EQ(closing.at(j, nullptr, {}, optional),
                    oracle::isFenceLine(from, nullptr, {}, optional))
              << show(t, j);
          for (std::string_view marker : {"```", "~~~~"}) {
            ASSERT_EQ(detail::isFenceLine(from, nullptr, marker, optional),
                      oracle::isFenceLine(from, nullptr, marker, optional))
                << show(t, j) << marker;
          }
        }
      }
      beg = lf + 1;
    }
  }
}

TEST(LookAhead, FencedBlocksMatchAPlainScan) {
  std::mt19937 rng(7);
  const std::vector<std::string_view> pieces = {"```", "~~~", "````", "`",   " ",  "\n", "\n",
                                                "go",  "{",   "}",    "a b", "\t", "> "};
  for (int round = 0; round < 400; ++round) {
    std::string text = randomText(rng, pieces, 30);
    const std::string_view t = text;
    RecordingRenderer r;
    IndexedParser indexed(&r, kLorix, t);
    DirectParser direct(&r, kLorix);
    for (std::size_t j = 0; j < t.size(); ++j) {
      std::string_view from = t.substr(j);
      for (bool render : {false, true}) {
        oracle::fencedBlock want = oracle::fencedCodeBlock(from, render);
        std::string wantOut;
        if (render && want.length > 0) r.BlockCode(wantOut, want.code, want.lang);
        for (parser* p : {&indexed.p, &direct.p}) {
          Buffer out;
          ASSERT_EQ(detail::fencedCodeBlock(*p, out, from, render), want.length) << show(t, j);
          ASSERT_EQ(out, wantOut) << show(t, j);
        }
      }
    }
    // Quote lines: a fenced block is looked for at every byte of each line.
    for (std::size_t beg = 0; beg < t.size(); beg = t.find('\n', beg) + 1) {
      std::size_t lf = t.find('\n', beg);
      ASSERT_EQ(detail::quoteLineEnd(indexed.p, t, beg, lf), oracle::quoteLineEnd(t, beg, lf))
          << show(t, beg);
    }
  }
}

TEST(LookAhead, QuoteLineEndsMatchAPlainScan) {
  // Quote lines full of fence runs of several lengths, with closing lines of some markers
  // scattered below or none at all: the line's end is asked of quotes that start at every line
  // (a suffix of the indexed text, as a nested quote's text is) and of a direct call.
  std::mt19937 rng(17);
  const std::vector<std::string_view> pieces = {
      "```", "~~~", "````", "`````", "~~~~~", "``",    " ",      "  ",       "go", "{a}",
      "a b", "> ",  "> ",   "\n",    "\n",    "```\n", "~~~~\n", "  ````\n", "}"};
  for (int round = 0; round < 300; ++round) {
    std::string text = randomText(rng, pieces, round % 2 == 0 ? 40 : 12);
    if (round % 4 == 1) text += "~~~~~\n";  // a closer as the text's last line
    const std::string_view t = text;
    RecordingRenderer r;
    IndexedParser indexed(&r, kLorix, t);
    DirectParser direct(&r, kLorix);
    for (std::size_t base = 0; base < t.size(); base = t.find('\n', base) + 1) {
      const std::string_view data = t.substr(base);
      for (std::size_t beg = 0; beg < data.size(); beg = data.find('\n', beg) + 1) {
        const std::size_t lf = data.find('\n', beg);
        const std::size_t want = oracle::quoteLineEnd(data, beg, lf);
        ASSERT_EQ(detail::quoteLineEnd(indexed.p, data, beg, lf), want) << show(t, base + beg);
        ASSERT_EQ(detail::quoteLineEnd(direct.p, data, beg, lf), want) << show(t, base + beg);
      }
    }
  }
}

TEST(LookAhead, FirstPassFencesMatchAPlainScan) {
  // The first pass searches raw input, with CR bytes and maybe without a final LF, from every
  // line start.
  std::mt19937 rng(5);
  const std::vector<std::string_view> pieces = {"```", "~~~",  "`",  " ",  "\n", "\n",
                                                "\r",  "\r\n", "go", "\t", "x"};
  for (int round = 0; round < 400; ++round) {
    std::string text = randomText(rng, pieces, 30);
    if (round % 2 == 0) text.pop_back();
    const std::string_view t = text;
    RecordingRenderer r;
    IndexedParser raw(&r, kLorix, t);
    for (std::size_t j = 0; j < t.size(); j = t.find('\n', j) + 1) {
      Buffer none;
      ASSERT_EQ(detail::fencedCodeBlock(raw.p, none, t.substr(j), false),
                oracle::fencedCodeBlock(t.substr(j), false).length)
          << show(t, j);
      if (t.find('\n', j) == std::string_view::npos) break;
    }
  }
}

TEST(LookAhead, ClosingFenceSearchesInAnyOrderMatchAPlainScan) {
  // The index answers a search from where the last one for the same marker stopped: searches
  // that go back, stay, step to the next line or jump far ahead must all answer as a scan does.
  std::mt19937 rng(13);
  const std::vector<std::string_view> pieces = {"```\n", "```\n", "~~~\n",   "````\n", "```go\n",
                                                "x\n",   "\n",    "  ```\n", "```  \n"};
  const std::vector<std::string_view> markers = {"```", "~~~", "````"};
  for (int round = 0; round < 60; ++round) {
    std::string text = randomText(rng, pieces, 150);
    if (round % 2 == 0) text += "```";  // a closing fence without LF ends the text
    const std::string_view t = text;
    std::vector<std::size_t> starts;
    for (std::size_t j = 0; j < t.size(); j = t.find('\n', j) + 1) {
      starts.push_back(j);
      if (t.find('\n', j) == npos) break;
    }
    RecordingRenderer r;
    IndexedParser indexed(&r, kLorix, t);
    std::uniform_int_distribution<std::size_t> pickStart(0, starts.size() - 1);
    std::uniform_int_distribution<std::size_t> pickMarker(0, markers.size() - 1);
    std::uniform_int_distribution<int> pickStep(0, 3);
    std::size_t k = 0;
    for (int query = 0; query < 400; ++query) {
      // Mostly forward, by one line or a few, now and then anywhere.
      switch (pickStep(rng)) {
        case 0:
          k = pickStart(rng);
          break;
        case 1:
          k = std::min(k + 1 + pickStart(rng) % 40, starts.size() - 1);
          break;
        default:
          k = std::min(k + 1, starts.size() - 1);
          break;
      }
      // A search from a suffix of the text, as a block that starts further down makes.
      const std::size_t base = starts[pickStart(rng) % (k + 1)];
      const std::string_view data = t.substr(base);
      const std::size_t from = starts[k] - base;
      const std::string_view marker = markers[pickMarker(rng)];
      for (bool optional : {false, true}) {
        std::pair<std::size_t, std::size_t> want{npos, 0};
        for (std::size_t i = from; i < data.size(); i = data.find('\n', i) + 1) {
          if (std::size_t n = oracle::isFenceLine(data.substr(i), nullptr, marker, optional).first;
              n > 0) {
            want = {i, n};
            break;
          }
          if (data.find('\n', i) == npos) break;
        }
        ASSERT_EQ(detail::findClosingFence(indexed.p, data, from, marker, optional), want)
            << show(t, base + from) << marker;
      }
    }
  }
}

TEST(LookAhead, HtmlEndsMatchAPlainScan) {
  std::mt19937 rng(11);
  const std::vector<std::string_view> pieces = {
      "<div>", "</div>", "<p>", "</p>", "</pre>", "<!--", "-->", "--", "<![CDATA[", "<![cdata[",
      "]]>",   "<hr>",   "<hr", "</",   ">",      " ",    "\n",  "\n", "\n\n",      "x"};
  for (std::int64_t flags : {kLorix, kLorix | EXTENSION_LAX_HTML_BLOCKS}) {
    for (int round = 0; round < 400; ++round) {
      std::string text = randomText(rng, pieces, 25);
      const std::string_view t = text;
      RecordingRenderer r;
      IndexedParser indexed(&r, flags, t);
      DirectParser direct(&r, flags);
      for (std::size_t j = t.find('<'); j != npos; j = t.find('<', j + 1)) {
        std::string_view from = t.substr(j);
        for (parser* p : {&indexed.p, &direct.p}) {
          for (std::size_t at : {std::size_t{1}, std::size_t{5}, std::size_t{9}}) {
            ASSERT_EQ(detail::findCommentEnd(*p, from, at), oracle::patternEnd(from, "-->", at))
                << show(t, j);
            ASSERT_EQ(detail::findCdataEnd(*p, from, at), oracle::patternEnd(from, "]]>", at))
                << show(t, j);
          }
          for (std::string_view tag : {"div", "p", "pre"}) {
            ASSERT_EQ(detail::findClosingTag(*p, from, tag, 1),
                      oracle::closingTag(*p, from, tag, 1))
                << show(t, j) << tag;
          }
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
  std::string got = blocks(fences, kLorix);
  EXPECT_EQ(got.find("BlockCode"), std::string::npos);

  // A closing line at the end closes the first fence: the rest is its code.
  got = blocks(fences + "```\n", kLorix);
  EXPECT_EQ(got.rfind("BlockCode('```x\\n", 0), 0u);
  EXPECT_TRUE(got.ends_with("```x\\n','x')"));
  EXPECT_EQ(got.size(), fences.size() - 5 + 2999 + std::string_view("BlockCode('','x')").size());

  // A quote of thousands of lines, each opening a fence that nothing closes.
  std::string quote;
  for (int k = 0; k < 3000; ++k) quote += "> ```go\n> text ~~~~\n";
  got = blocks(quote, kLorix);
  EXPECT_EQ(got.rfind("BlockQuote(", 0), 0u);
  EXPECT_EQ(got.find("BlockCode"), std::string::npos);

  // HTML openers that never close.
  std::string html;
  for (int k = 0; k < 3000; ++k) html += "<div>\n\n<!--\n\n<![CDATA[\n\n";
  got = blocks(html, kLorix);
  EXPECT_EQ(got.find("BlockHtml"), std::string::npos);
}

}  // namespace
}  // namespace markdown::testing
