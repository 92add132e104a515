// Documents made to multiply their size, doubled in size at each step: the conversion stops at
// its output budget, so time and output grow linearly with the document (Complexity: O(N)).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

namespace {

// Appends whole copies of unit until there are at least size bytes, so it can overshoot by less
// than one unit, which the reserve covers; 65536 bytes of the four-byte rule unit is exactly 16384
// copies.
std::string repeatTo(std::string_view unit, std::size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  return out;
}

void convert(benchmark::State& state, std::string_view unit, std::int64_t width) {
  const std::string md = repeatTo(unit, static_cast<std::size_t>(state.range(0)));
  // The renderer is built once and shared by every iteration.
  auto renderer = markdown::AnsiRenderer(width, 0);
  bool stopped = false;
  for (auto _ : state) {
    auto out = markdown::ConvertMarkdown(md, renderer.get(),
                                         markdown::Options{markdown::EXTENSION_SET_LORIX, {}});
    // Only the last iteration's result sets the counter: an empty result means the conversion
    // stopped.
    stopped = !out.has_value();
    benchmark::DoNotOptimize(out);
  }
  state.SetComplexityN(state.range(0));
  // Throughput counts input bytes, not the output the conversion produced.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.counters["stopped"] = stopped ? 1 : 0;
}

void BM_Rules80(benchmark::State& state) { convert(state, "***\n", 80); }
void BM_RulesWide(benchmark::State& state) { convert(state, "***\n", 100000); }
void BM_NestedCopies(benchmark::State& state) {
  convert(state, "> > > > - - - *a* **b** ~~c~~\n", 80);
}

}  // namespace

// Sizes double from 65536 to 16777216 bytes in nine steps; the nested shape stops one doubling
// earlier.
BENCHMARK(BM_Rules80)->RangeMultiplier(2)->Range(1 << 16, 1 << 24)->Complexity(benchmark::oN);
BENCHMARK(BM_RulesWide)->RangeMultiplier(2)->Range(1 << 16, 1 << 24)->Complexity(benchmark::oN);
BENCHMARK(BM_NestedCopies)->RangeMultiplier(2)->Range(1 << 16, 1 << 23)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
