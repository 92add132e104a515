// Span grammar throughput: real README text against hostile paragraphs that would make a
// rescanning parser quadratic. Each hostile input should cost no more than a few times the
// README's time per byte, at 100 kB and at 1 MB alike.
//
// The README text is read at run time from what Debian packages install under /usr/share/doc;
// nothing of it is kept in the repository.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/markdown_inputs.h"

namespace {

using bench::readmeText;
using bench::render;
using bench::repeat;

std::size_t size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void BM_Readme(benchmark::State& state) { render(state, readmeText(size(state))); }
void BM_OpenBrackets(benchmark::State& state) { render(state, repeat("[", size(state))); }
void BM_UrlFragments(benchmark::State& state) { render(state, repeat("http://", size(state))); }
void BM_UrlsWithClosers(benchmark::State& state) {
  render(state, repeat("(http://a) ", size(state)));
}
void BM_EmphasisOpeners(benchmark::State& state) { render(state, repeat("*a ", size(state))); }
void BM_EmphasisBrackets(benchmark::State& state) { render(state, repeat("*a [", size(state))); }
void BM_Backticks(benchmark::State& state) { render(state, repeat("`", size(state))); }
void BM_LessThan(benchmark::State& state) { render(state, repeat("<", size(state))); }
void BM_OpenTags(benchmark::State& state) { render(state, repeat("<a:b", size(state))); }
void BM_Comments(benchmark::State& state) { render(state, repeat("<!--", size(state))); }
void BM_Underscores(benchmark::State& state) { render(state, repeat("_", size(state))); }
void BM_OpenDestinations(benchmark::State& state) { render(state, repeat("[a](", size(state))); }
void BM_OpenTitles(benchmark::State& state) { render(state, repeat("[a](b \"", size(state))); }
void BM_NestedBrackets(benchmark::State& state) {
  std::size_t half = size(state) / 2;
  render(state, std::string(half, '[') + std::string(half, ']'));
}

#define SPAN_BENCH(name) \
  BENCHMARK(name)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)
SPAN_BENCH(BM_Readme);
SPAN_BENCH(BM_OpenBrackets);
SPAN_BENCH(BM_UrlFragments);
SPAN_BENCH(BM_UrlsWithClosers);
SPAN_BENCH(BM_EmphasisOpeners);
SPAN_BENCH(BM_EmphasisBrackets);
SPAN_BENCH(BM_Backticks);
SPAN_BENCH(BM_LessThan);
SPAN_BENCH(BM_OpenTags);
SPAN_BENCH(BM_Comments);
SPAN_BENCH(BM_Underscores);
SPAN_BENCH(BM_OpenDestinations);
SPAN_BENCH(BM_OpenTitles);
SPAN_BENCH(BM_NestedBrackets);

}  // namespace

BENCHMARK_MAIN();
