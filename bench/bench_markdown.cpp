// Markdown to terminal text throughput on real READMEs, side by side with md4c (Markdown to
// HTML in memory) on the same bytes, plus hostile inputs that must cost time proportional to
// their size.
//
// The README set is taken at run time from the Markdown files Debian installs under
// /usr/share/doc (gzipped ones decompressed); LORIX_BENCH_DOCS overrides the folder. Nothing
// of it is kept in the repository. Compare the bytes_per_second columns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

#ifdef LORIX_HAVE_MD4C
#include <md4c-html.h>
#include <md4c.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kExtensions = markdown::EXTENSION_SET_LORIX;
constexpr std::size_t kMaxCorpus = 32u << 20;   // enough for stable numbers
constexpr std::size_t kHostileSize = 1u << 20;  // 1 MiB per hostile input

std::string readPlain(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string readGzip(const fs::path& path) {
  std::string cmd = "gzip -dc -- '" + path.string() + "' 2>/dev/null";
  std::string out;
  if (path.string().find('\'') != std::string::npos) return out;
  std::FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

bool isMarkdownName(const std::string& name) {
  for (const char* ext : {".md", ".md.gz", ".markdown", ".markdown.gz"}) {
    std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

struct Corpus {
  std::vector<std::string> docs;
  std::size_t bytes = 0;
  std::string largest;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus k;
    const char* root = std::getenv("LORIX_BENCH_DOCS");
    fs::path dir = root != nullptr ? root : "/usr/share/doc";
    std::vector<fs::path> paths;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && isMarkdownName(it->path().filename().string())) {
        paths.push_back(it->path());
      }
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
      std::string doc = p.extension() == ".gz" ? readGzip(p) : readPlain(p);
      if (doc.empty() || k.bytes + doc.size() > kMaxCorpus) continue;
      k.bytes += doc.size();
      if (doc.size() > k.largest.size()) k.largest = doc;
      k.docs.push_back(std::move(doc));
    }
    return k;
  }();
  return c;
}

std::size_t renderLorix(const std::string& doc) {
  std::unique_ptr<markdown::Renderer> r = markdown::AnsiRenderer(80, 0);
  std::string out = markdown::MarkdownOptions(doc, r.get(), markdown::Options{kExtensions, {}});
  return out.size();
}

void BM_LorixReadmes(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.docs.empty()) {
    state.SkipWithError("no Markdown files found");
    return;
  }
  for (auto _ : state) {
    for (const std::string& doc : c.docs) benchmark::DoNotOptimize(renderLorix(doc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["files"] = static_cast<double>(c.docs.size());
}
BENCHMARK(BM_LorixReadmes)->Unit(benchmark::kMillisecond);

void BM_LorixLargestReadme(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.docs.empty()) {
    state.SkipWithError("no Markdown files found");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(renderLorix(c.largest));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.largest.size()));
}
BENCHMARK(BM_LorixLargestReadme)->Unit(benchmark::kMillisecond);

#ifdef LORIX_HAVE_MD4C
void appendOutput(const MD_CHAR* text, MD_SIZE size, void* userdata) {
  static_cast<std::string*>(userdata)->append(text, size);
}

std::size_t renderMd4c(const std::string& doc) {
  std::string out;
  md_html(doc.data(), static_cast<MD_SIZE>(doc.size()), appendOutput, &out, MD_DIALECT_GITHUB, 0);
  return out.size();
}

void BM_Md4cReadmes(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.docs.empty()) {
    state.SkipWithError("no Markdown files found");
    return;
  }
  for (auto _ : state) {
    for (const std::string& doc : c.docs) benchmark::DoNotOptimize(renderMd4c(doc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_Md4cReadmes)->Unit(benchmark::kMillisecond);

void BM_Md4cLargestReadme(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.docs.empty()) {
    state.SkipWithError("no Markdown files found");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(renderMd4c(c.largest));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.largest.size()));
}
BENCHMARK(BM_Md4cLargestReadme)->Unit(benchmark::kMillisecond);
#endif

// Hostile inputs of kHostileSize bytes: each should render at a speed within a small factor
// of the real READMEs (bytes_per_second), not collapse as the size grows.
std::string repeatTo(const std::string& unit, std::size_t size) {
  std::string s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

std::string hostile(int kind) {
  switch (kind) {
    case 0:  // many unclosed fences
      return repeatTo("```\nx\n", kHostileSize);
    case 1:  // one long block quote
      return repeatTo("> a b c\n", kHostileSize);
    case 2:  // brackets that never close, in one paragraph
      return repeatTo("[", kHostileSize);
    case 3:  // bare-URL fragments
      return repeatTo("http:// ", kHostileSize);
    case 4:  // emphasis openers without closers
      return repeatTo("*a ", kHostileSize);
    case 5:  // a list item per line
      return repeatTo("- item\n", kHostileSize);
    case 6:  // reference definitions and their uses
      return repeatTo("[a]: /x\n[a] ", kHostileSize);
    case 7:  // tabs after text
      return repeatTo("a\tb\tc\n", kHostileSize);
    default:  // backtick runs of growing length without partners
      return repeatTo("`` a ``` b ", kHostileSize);
  }
}

void BM_LorixHostile(benchmark::State& state) {
  const std::string doc = hostile(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(renderLorix(doc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_LorixHostile)
    ->ArgName("kind")
    ->DenseRange(0, 8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
