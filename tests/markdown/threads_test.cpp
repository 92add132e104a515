// Conversions on several threads at once share nothing that they change: each thread converts
// its own documents, in its own order, and gets exactly what one thread alone gets. The
// documents run every search table of the parser (span memo, look-ahead index), so a shared
// mutable table would show up here as a wrong result, and under ThreadSanitizer as a race.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "markdown/ansi.h"
#include "markdown/markdown.h"
#include "tests/markdown/recording_renderer.h"
#include "tests/testing/testing.h"

namespace markdown::testing {
namespace {

struct Document {
  std::string name;
  std::string text;
  std::int64_t extensions;
};

std::string repeat(std::string_view piece, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += piece;
  return s;
}

std::vector<Document> documents() {
  using lorix::testing::readFile;
  const std::int64_t all = 0xFFFF;
  std::vector<Document> docs = {
      {"README.md", readFile(LORIX_SOURCE_DIR "/README.md"), EXTENSION_SET_LORIX},
      {"readme_like.md", readFile(LORIX_SOURCE_DIR "/tests/e2e/golden/readme_like.md"),
       EXTENSION_SET_LORIX},
      // Span memo: bracket and parenthesis walks too long to answer directly, and long chains
      // of emphasis candidates.
      {"brackets", repeat("[a", 400) + "x" + repeat("](/u) ", 300) + "\n", EXTENSION_SET_LORIX},
      {"parens", "[t](" + repeat("(x", 400) + repeat(")", 200) + "\n", EXTENSION_SET_LORIX},
      {"chains", repeat("*a `b` [c] d_ ", 300) + "**e**\n", EXTENSION_SET_LORIX},
      {"autolinks", repeat("(see http://h.example/x_(y)) <a href=\"x\"> ", 200) + "\n",
       EXTENSION_SET_LORIX},
      // Look-ahead index: fences, HTML ends and quote lines that search on every byte.
      {"fences", repeat("```x\n", 500) + "```\n" + repeat("> ```go\n> text ~~~~\n", 300),
       EXTENSION_SET_LORIX},
      {"html", repeat("<div>\n\n<!--\n\n<![CDATA[\n\n", 300) + "<div>\nx\n</div>\n\n", all},
      {"notes", repeat("a[^n] ^[inline note] ", 200) + "\n\n[^n]: the note\n    more\n", all},
      {"table", "a|b|c\n---|:-:|--:\n" + repeat("x|*y*|`z`\n", 300), all},
  };
  return docs;
}

/// What one conversion gives, with the terminal renderer and with the recording one.
std::string convert(const Document& d) {
  std::unique_ptr<Renderer> ansi = AnsiRenderer(80, 0);
  RecordingRenderer recording;
  Options opts;
  opts.Extensions = d.extensions;
  return MarkdownOptions(d.text, ansi.get(), opts) + '\0' +
         MarkdownOptions(d.text, &recording, opts);
}

TEST(Threads, ConcurrentConversionsMatchOneThread) {
  const std::vector<Document> docs = documents();
  std::vector<std::string> want;
  for (const Document& d : docs) {
    ASSERT_FALSE(d.text.empty()) << d.name;
    want.push_back(convert(d));
  }

  constexpr int kThreads = 4;
  constexpr int kRounds = 3;
  std::vector<std::vector<std::string>> wrong(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread starts at another document, so different documents run at once.
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < docs.size(); ++k) {
          std::size_t i = (k + static_cast<std::size_t>(t) * 3) % docs.size();
          if (convert(docs[i]) != want[i])
            wrong[static_cast<std::size_t>(t)].push_back(docs[i].name);
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(wrong[static_cast<std::size_t>(t)].empty())
        << "thread " << t << " got another result for " << wrong[static_cast<std::size_t>(t)][0];
  }
}

}  // namespace
}  // namespace markdown::testing
