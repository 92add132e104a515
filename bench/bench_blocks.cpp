// Block grammar throughput: a real README against documents that make a rescanning block parser
// quadratic (fences that never close, one long quote whose lines all open fences). Each hostile
// input should cost no more than a few times the README's time per byte.
//
// The README is read at run time from what Debian packages install under /usr/share/doc and
// repeated to size; nothing of it is kept in the repository.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

namespace {

constexpr std::int64_t kExtensions = 95;
constexpr std::size_t kSize = 1 << 20;

/// The largest README.md under /usr/share/doc, repeated to `size` bytes.
std::string readmeText(std::size_t size) {
  std::filesystem::path best;
  std::uintmax_t bestSize = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc", ec)) {
    std::filesystem::path path = entry.path() / "README.md";
    std::uintmax_t n = std::filesystem::file_size(path, ec);
    if (!ec && n > bestSize) {
      best = path;
      bestSize = n;
    }
  }
  std::ifstream in(best, std::ios::binary);
  std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (one.empty()) return {};
  one += "\n\n";
  std::string s;
  while (s.size() < size) s += one;
  s.resize(size);
  return s;
}

std::string repeat(std::string_view piece, std::size_t size) {
  std::string s;
  s.reserve(size + piece.size());
  while (s.size() < size) s += piece;
  return s;
}

void render(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no README.md under /usr/share/doc");
    return;
  }
  std::unique_ptr<markdown::Renderer> r = markdown::AnsiRenderer(80, 0);
  markdown::Options opts;
  opts.Extensions = kExtensions;
  for (auto _ : state) {
    std::string out = markdown::MarkdownOptions(text, r.get(), opts);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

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
BENCHMARK(BM_UnclosedHtml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
