// Block grammar throughput: a real README against documents that make a rescanning block parser
// quadratic (fences that never close, one long quote whose lines all open fences). Each hostile
// input should cost no more than a few times the README's time per byte.
//
// The README text is read at run time from what Debian packages install under /usr/share/doc
// and repeated to size; nothing of it is kept in the repository.
//
// The heap keeps what it frees. With glibc's defaults, an input whose conversion holds a few MB
// at once (nested quotes hold each level's lines and output) has its pages given back to the
// kernel after every iteration and faulted in again in the next, while the README's stay: the
// per-byte comparison then measures the allocator's trim policy, and a shape's figure depends on
// which benchmarks ran before it (the long quote took 4.2 ms after the others and 11.8 ms run
// alone). Kept, every figure is the parser's own cost; a cold single run, where every page is
// fresh for every input, is what the whole-process comparison in bench/PROFILE.md measures.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <string>

#include "bench/markdown_inputs.h"

namespace {

using bench::readmeText;
using bench::render;
using bench::repeat;

constexpr std::size_t kSize = 1 << 20;

void BM_Readme(benchmark::State& state) {
  static const std::string text = readmeText(kSize);
  render(state, text);
}

// 10,000 fences of about 100 bytes each, none closed: an info string keeps a fence line from
// closing anything.
void BM_UnclosedFences(benchmark::State& state) {
  static const std::string text = repeat(
      "```x\nsome words of text that follow the fence, then more of them\n"
      "and a last line\n",
      kSize);
  render(state, text);
}

// The same fences separated by blank lines, so that each one starts a block.
void BM_UnclosedFenceBlocks(benchmark::State& state) {
  static const std::string text =
      repeat("```x\nsome words of text that follow the fence, then more of them\n\n", kSize);
  render(state, text);
}

// One quote of 1 MB whose every line opens a fence somewhere along it.
void BM_LongQuote(benchmark::State& state) {
  static const std::string text =
      repeat("> ```go\n> quoted words, and ~~~~ a tilde run in the middle\n", kSize);
  render(state, text);
}

// Quotes nested deep, each line opening fences at several depths.
void BM_NestedQuoteFences(benchmark::State& state) {
  static const std::string text = repeat("> > > > ``` > ~~~ > ```` x\n", kSize);
  render(state, text);
}

// One quote line of 1 MB made of fence runs that each open a fence with an info string, then
// one of half a million backticks padded with as many spaces: every byte of a quote line is a
// candidate fence start, and none may rescan the line.
void BM_QuoteLineFenceRuns(benchmark::State& state) {
  static const std::string text = "> " + repeat("```a", kSize) + "\n> " +
                                  std::string(kSize / 2, '`') + std::string(kSize / 2, ' ') + "x\n";
  render(state, text);
}

// HTML openers that never close.
void BM_UnclosedHtml(benchmark::State& state) {
  static const std::string text = repeat("<div>\n\n<!--\n\n<![CDATA[\n\n", kSize);
  render(state, text);
}

BENCHMARK(BM_Readme)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFenceBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongQuote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedQuoteFences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteLineFenceRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedHtml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
