// Inputs and the render loop shared by the Markdown benchmarks.
//
// README text is read at run time from what Debian packages install under /usr/share/doc;
// nothing of it is kept in the repository.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

namespace bench {

/// Every README.md under /usr/share/doc, concatenated and repeated or cut to `size` bytes;
/// empty when there is none.
inline std::string readmeText(std::size_t size) {
  std::string all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc", ec)) {
    std::ifstream in(entry.path() / "README.md", std::ios::binary);
    if (!in) continue;
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    all += "\n\n";
  }
  if (all.empty()) return {};
  std::string s;
  while (s.size() < size) s += all;
  s.resize(size);
  return s;
}

/// `piece` repeated to at least `size` bytes.
inline std::string repeat(std::string_view piece, std::size_t size) {
  std::string s;
  s.reserve(size + piece.size());
  while (s.size() < size) s += piece;
  return s;
}

/// Renders `text` with lorix's settings (its extension set, width 80) once per iteration.
inline void render(benchmark::State& state, const std::string& text,
                   std::int64_t extensions = markdown::EXTENSION_SET_LORIX) {
  if (text.empty()) {
    state.SkipWithError("no README.md under /usr/share/doc");
    return;
  }
  std::unique_ptr<markdown::Renderer> r = markdown::AnsiRenderer(80, 0);
  markdown::Options opts;
  opts.Extensions = extensions;
  for (auto _ : state) {
    std::string out = markdown::MarkdownOptions(text, r.get(), opts);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

}  // namespace bench
