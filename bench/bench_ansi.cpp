// Throughput of the terminal renderer's text paths: word wrapping, character-reference
// decoding and the final control-character filter, on about 1 MB of generated prose.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "entities.h"
#include "markdown/ansi.h"

namespace {

// README-like prose: ASCII words, some multi-byte characters, references and colour escapes.
std::string prose(std::size_t size, bool withReferences) {
  // Eighteen tokens, picked by (i * 7 + i / 3) % 18 in the loop below; some carry multi-byte
  // characters, a colour escape, a tab or a newline.
  static const char* const kWords[] = {"the",
                                       "renderer",
                                       "wraps",
                                       "words",
                                       "at",
                                       "\xC3\xA9t\xC3\xA9",
                                       "of",
                                       "width",
                                       "\xE2\x80\xA2",
                                       "a",
                                       "configuration",
                                       "\x1b[0;35mstyled\x1b[0;0m",
                                       "and",
                                       "tabs\t",
                                       "newlines\n",
                                       "go",
                                       "install",
                                       "\xE6\x97\xA5\xE6\x9C\xAC"};
  // Five references, used only when withReferences is set and i % 7 == 3, then picked by i % 5: i
  // = 3 takes entry 3, and i = 10 takes entry 0.
  static const char* const kReferences[] = {"&amp;", "&lt;b&gt;", "&#169;", "&copy", "&x;"};
  std::string s;
  s.reserve(size + 64);
  // Stops once size is reached, so the text overshoots by at most one token and its space, which
  // the extra 64 reserved bytes are for.
  for (std::size_t i = 0; s.size() < size; ++i) {
    if (withReferences && i % 7 == 3) {
      s += kReferences[i % 5];
    } else {
      // Without references, i = 0, 1, 2, 3 pick tokens 0, 7, 14 and (21 + 1) % 18 = 4.
      s += kWords[(i * 7 + i / 3) % 18];
    }
    s += ' ';
  }
  return s;
}

void BM_BreakLines(benchmark::State& state) {
  const std::string text = prose(1 << 20, false);
  for (auto _ : state) {
    // Arg(-1) converts to the largest std::uint64_t value as the width.
    auto lines = markdown::BreakLines(text, static_cast<std::uint64_t>(state.range(0)));
    benchmark::DoNotOptimize(lines.data());
  }
  // Throughput is counted on the input text's size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BreakLines)->Arg(80)->Arg(-1);

// List items of about 200 bytes each (decoded, wrapped at 80), and the same text as one quote.
void BM_ListItems(benchmark::State& state) {
  const std::string text = prose(1 << 20, true);
  std::vector<std::string_view> items;
  // Each item runs to the first space at or after 200 bytes from its start, so every item but the
  // last is at least 200 bytes; the space itself is skipped, and near the end find gives npos and
  // the item takes the rest.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', std::min(start + 200, text.size()));
    if (end == std::string::npos) end = text.size();
    items.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  // One renderer serves every iteration, and each iteration starts from an empty buffer.
  markdown::Ansi ansi(80, 0, {});
  for (auto _ : state) {
    markdown::Buffer out;
    for (auto item : items) ansi.ListItem(out, item, 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ListItems);

void BM_BlockQuote(benchmark::State& state) {
  const std::string text = prose(1 << 20, true);
  markdown::Ansi ansi(80, 0, {});
  for (auto _ : state) {
    markdown::Buffer out;
    ansi.BlockQuote(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BlockQuote);

void BM_Decode(benchmark::State& state) {
  // Arg 0 is plain prose, and arg 1 mixes in the references.
  const std::string text = prose(1 << 20, state.range(0) != 0);
  for (auto _ : state) {
    markdown::Buffer out;
    markdown::detail::appendDecoded(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1);

// The footer filter over a whole document: arg 0 has only the renderer's own escapes (the
// usual case, no copy), arg 1 a foreign control every few kilobytes.
void BM_FooterFilter(benchmark::State& state) {
  std::string doc = prose(1 << 20, false);
  if (state.range(0) != 0) {
    // Overwrites one byte at every multiple of 4096 with a BEL control.
    for (std::size_t i = 4096; i < doc.size(); i += 4096) doc[i] = '\x07';
  }
  markdown::Ansi ansi(80, 0, {});
  for (auto _ : state) {
    // Copying the document into the buffer is kept out of the timing, so only DocumentFooter is
    // measured, and each iteration hands it a fresh copy of the document.
    state.PauseTiming();
    markdown::Buffer out = doc;
    state.ResumeTiming();
    ansi.DocumentFooter(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_FooterFilter)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
