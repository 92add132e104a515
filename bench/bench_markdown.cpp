// Markdown to terminal text throughput on real READMEs, side by side with md4c on the same
// bytes, plus hostile inputs that must cost time proportional to their size.
//
// lorix is called as lorix's own front end calls it: a fresh AnsiRenderer(80, 0) per document
// and extensions 95; once on the borrowed document (ConvertMarkdown), and for the README set
// and the concatenation also on a copy of its own converted in place (ConvertMarkdownInPlace,
// as `lorix NAME` and md2ansi call it on the bytes they read; the copy is counted). md4c is called
// as its command-line tool md2html calls it with --github: md_html() with MD_DIALECT_GITHUB, the
// output appended with memcpy to a buffer reserved once per document at input + input/8 + 64 bytes
// (grown by half when that is not enough).
//
// The README set is read at run time from the folder LORIX_BENCH_READMES names (every file in
// it; bench/fetch-readmes.sh fills ~/.cache/lorix/readmes/set, the default when it exists),
// else from the README*.md files Debian installs under /usr/share/doc. Nothing of it is kept in
// the repository. The concatenation repeats the whole set, separated by blank lines, to at
// least 10 MiB.
//
// After the table the program prints one line per lorix/md4c pair: lorix's throughput as a
// multiple of md4c's (CPU time, which a busy machine disturbs less than wall time), and for
// each hostile input its cost per byte against the README set's and the time a doubled input
// takes against the plain one.
//
// On a shared machine run it as
//   bench_markdown --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// The summary then takes each benchmark's median, and the interleaving spreads the heap state
// that earlier benchmarks leave (which glibc's adaptive mmap threshold makes matter for inputs
// of megabytes) over all of them instead of favouring whichever runs later.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

#ifdef LORIX_HAVE_MD4C
#include <md4c-html.h>
#include <md4c.h>

#include "bench/md4c_output.h"
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kExtensions = markdown::EXTENSION_SET_LORIX;
constexpr std::size_t kConcatenationSize = 10u << 20;  // at least this much
constexpr std::size_t kHostileSize = 1u << 20;         // 1 MiB per hostile input
constexpr std::size_t kLazyQuoteLines = 50'000;        // lines of the lazy block quote
constexpr std::size_t kPipeTableSize = 5'000'000;      // bytes of the pipe table

std::string readPlain(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string readGzip(const fs::path& path) {
  std::string out;
  if (path.string().find('\'') != std::string::npos) return out;
  std::string cmd = "gzip -dc -- '" + path.string() + "' 2>/dev/null";
  std::FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

bool isDebianReadme(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.rfind("readme", 0) != 0) return false;
  for (const char* ext : {".md", ".md.gz", ".markdown", ".markdown.gz"}) {
    std::string e = ext;
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

struct Corpus {
  std::string source;             // where the set came from
  std::vector<std::string> docs;  // the README set
  std::size_t bytes = 0;          // its total size
  std::string largest;            // its largest document
  std::string concatenation;      // the set repeated to kConcatenationSize
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus k;
    std::vector<fs::path> paths;
    std::error_code ec;
    fs::path dir;
    if (const char* env = std::getenv("LORIX_BENCH_READMES"); env != nullptr && *env != 0) {
      dir = env;
    } else if (const char* home = std::getenv("HOME"); home != nullptr) {
      const char* xdg = std::getenv("XDG_CACHE_HOME");
      fs::path cache = xdg != nullptr && *xdg != 0 ? fs::path(xdg) : fs::path(home) / ".cache";
      if (fs::is_directory(cache / "lorix/readmes/set", ec)) dir = cache / "lorix/readmes/set";
    }
    if (!dir.empty()) {
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        if (it->is_regular_file(ec) && ext != ".none" && ext != ".tmp") paths.push_back(*it);
      }
    } else {
      dir = "/usr/share/doc";
      for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && isDebianReadme(it->path().filename().string())) {
          paths.push_back(it->path());
        }
      }
    }
    k.source = dir.string();
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
      std::string doc = p.extension() == ".gz" ? readGzip(p) : readPlain(p);
      if (doc.empty()) continue;
      k.bytes += doc.size();
      if (doc.size() > k.largest.size()) k.largest = doc;
      k.docs.push_back(std::move(doc));
    }
    if (!k.docs.empty()) {
      k.concatenation.reserve(kConcatenationSize + k.bytes + 2 * k.docs.size());
      while (k.concatenation.size() < kConcatenationSize) {
        for (const std::string& doc : k.docs) {
          k.concatenation += doc;
          k.concatenation += "\n\n";
        }
      }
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

// As `lorix NAME` and md2ansi call it: on a buffer of the caller's own, converted in place. The
// copy of the document stands for their read of the file and is counted against lorix.
std::size_t renderLorixInPlace(const std::string& doc) {
  std::unique_ptr<markdown::Renderer> r = markdown::AnsiRenderer(80, 0);
  std::string own;
  own.reserve(doc.size() + doc.size() / 16 + 1);
  own.assign(doc);
  auto out =
      markdown::ConvertMarkdownInPlace(std::move(own), r.get(), markdown::Options{kExtensions, {}});
  return out ? out->size() : 0;
}

#ifdef LORIX_HAVE_MD4C
using md4c_output::appendOutput;
using md4c_output::grow;
using md4c_output::OutBuffer;

std::size_t renderMd4c(const std::string& doc) {
  OutBuffer out;
  grow(out, doc.size() + doc.size() / 8 + 64);
  md_html(doc.data(), static_cast<MD_SIZE>(doc.size()), appendOutput, &out, MD_DIALECT_GITHUB, 0);
  std::size_t n = out.size;
  std::free(out.data);
  return n;
}
#endif

using RenderFn = std::size_t (*)(const std::string&);

// Renders every document of `docs` once per iteration.
void renderAll(benchmark::State& state, const std::vector<const std::string*>& docs,
               RenderFn render) {
  std::size_t bytes = 0;
  for (const std::string* d : docs) bytes += d->size();
  if (bytes == 0) {
    state.SkipWithError("no README found (run bench/fetch-readmes.sh)");
    return;
  }
  for (auto _ : state) {
    for (const std::string* d : docs) benchmark::DoNotOptimize(render(*d));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["files"] = static_cast<double>(docs.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

std::string repeatTo(const std::string& unit, std::size_t size) {
  std::string s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

// A block quote of one line followed by `lines` lazy continuation lines.
std::string lazyQuote(std::size_t lines) {
  std::string s = "> a quoted paragraph that goes on\n";
  for (std::size_t i = 0; i < lines; ++i) s += "lazily, line after line without a marker\n";
  return s;
}

// One pipe table of `size` bytes.
std::string pipeTable(std::size_t size) {
  std::string s = "| name | kind | value | note |\n|------|:----:|------:|------|\n";
  return s + repeatTo("| alpha | `code` | 12345 | some *words* here |\n", size - s.size());
}

// Hostile inputs: each should render at a speed within a small factor of the real READMEs,
// not collapse as the size grows.
std::string hostile(int kind, std::size_t size) {
  switch (kind) {
    case 0:  // many unclosed fences
      return repeatTo("```\nx\n", size);
    case 1:  // one long block quote
      return repeatTo("> a b c\n", size);
    case 2:  // brackets that never close, in one paragraph
      return repeatTo("[", size);
    case 3:  // bare-URL fragments
      return repeatTo("http:// ", size);
    case 4:  // emphasis openers without closers
      return repeatTo("*a ", size);
    case 5:  // a list item per line
      return repeatTo("- item\n", size);
    case 6:  // reference definitions and their uses
      return repeatTo("[a]: /x\n[a] ", size);
    case 7:  // tabs after text
      return repeatTo("a\tb\tc\n", size);
    default:  // backtick runs of growing length without partners
      return repeatTo("`` a ``` b ", size);
  }
}
constexpr int kHostileKinds = 9;

// Keeps every run's CPU time per iteration for the summary after the table; with
// --benchmark_repetitions the summary takes the median of the repetitions.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        seconds_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime() /
                                                     benchmark::GetTimeUnitMultiplier(r.time_unit));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const double* find(const std::string& name) {
    auto it = seconds_.find(name);
    if (it == seconds_.end()) return nullptr;
    std::vector<double>& v = it->second;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return &v[v.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

struct Sized {
  std::string name;  // "<shape>" for lorix, "<shape>/md4c" for md4c
  std::size_t bytes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The inputs are built once, here, and live until the end.
  static std::vector<const std::string*> readmes, largest, concatenation;
  const Corpus& c = corpus();
  for (const std::string& d : c.docs) readmes.push_back(&d);
  if (!c.docs.empty()) {
    largest.push_back(&c.largest);
    concatenation.push_back(&c.concatenation);
  }
  static std::map<std::string, std::vector<const std::string*>> shapes;
  static std::vector<std::unique_ptr<std::string>> owned;
  auto keep = [](std::string s) {
    owned.push_back(std::make_unique<std::string>(std::move(s)));
    return owned.back().get();
  };
  shapes["Readmes"] = readmes;
  shapes["LargestReadme"] = largest;
  shapes["Concatenation"] = concatenation;
  shapes["LazyQuote/lines:50000"] = {keep(lazyQuote(kLazyQuoteLines))};
  shapes["LazyQuote/lines:100000"] = {keep(lazyQuote(2 * kLazyQuoteLines))};
  shapes["PipeTable/bytes:5000000"] = {keep(pipeTable(kPipeTableSize))};
  shapes["PipeTable/bytes:10000000"] = {keep(pipeTable(2 * kPipeTableSize))};

  const std::vector<std::string> paired = {"Readmes", "Concatenation", "LargestReadme",
                                           "LazyQuote/lines:50000", "PipeTable/bytes:5000000"};
  for (const std::string& name : paired) {
    const auto* docs = &shapes[name];
    benchmark::RegisterBenchmark(("lorix/" + name).c_str(), [docs](benchmark::State& s) {
      renderAll(s, *docs, renderLorix);
    })->Unit(benchmark::kMillisecond);
    if (name == "Readmes" || name == "Concatenation") {
      benchmark::RegisterBenchmark(("lorixInPlace/" + name).c_str(), [docs](benchmark::State& s) {
        renderAll(s, *docs, renderLorixInPlace);
      })->Unit(benchmark::kMillisecond);
    }
#ifdef LORIX_HAVE_MD4C
    benchmark::RegisterBenchmark(("md4c/" + name).c_str(), [docs](benchmark::State& s) {
      renderAll(s, *docs, renderMd4c);
    })->Unit(benchmark::kMillisecond);
#endif
  }
  // The doubled shapes run right after the plain ones, md4c's too: in one process the heap's
  // state (glibc maps buffers over its threshold afresh on every iteration) weighs on the
  // larger input, and md4c's doubling shows how much of that is the allocator's.
  for (const char* name : {"LazyQuote/lines:100000", "PipeTable/bytes:10000000"}) {
    const auto* docs = &shapes[name];
    benchmark::RegisterBenchmark((std::string("lorix/") + name).c_str(), [docs](
                                                                             benchmark::State& s) {
      renderAll(s, *docs, renderLorix);
    })->Unit(benchmark::kMillisecond);
#ifdef LORIX_HAVE_MD4C
    benchmark::RegisterBenchmark((std::string("md4c/") + name).c_str(), [docs](
                                                                            benchmark::State& s) {
      renderAll(s, *docs, renderMd4c);
    })->Unit(benchmark::kMillisecond);
#endif
  }
  for (int kind = 0; kind < kHostileKinds; ++kind) {
    for (std::size_t size : {kHostileSize, 2 * kHostileSize}) {
      std::string name =
          "lorix/Hostile/kind:" + std::to_string(kind) + "/bytes:" + std::to_string(size);
      shapes[name.substr(6)] = {keep(hostile(kind, size))};
      const auto* docs = &shapes[name.substr(6)];
      benchmark::RegisterBenchmark(name.c_str(), [docs](benchmark::State& s) {
        renderAll(s, *docs, renderLorix);
      })->Unit(benchmark::kMillisecond);
    }
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto bytesOf = [](const std::string& shape) {
    std::size_t n = 0;
    for (const std::string* d : shapes[shape]) n += d->size();
    return n;
  };
  std::printf("\nREADME set: %zu files, %.2f MB, from %s; concatenation %.2f MB\n", c.docs.size(),
              static_cast<double>(c.bytes) / 1e6, c.source.c_str(),
              static_cast<double>(c.concatenation.size()) / 1e6);
  std::printf(
      "lorix throughput as a multiple of md4c's (CPU time; goal >= 1.0, stretch 1.25;\n"
      "hostile shapes: within 2x md4c's time, i.e. >= 0.5):\n");
  for (const std::string& name : paired) {
    const double* l = reporter.find("lorix/" + name);
    const double* m = reporter.find("md4c/" + name);
    if (l != nullptr && m != nullptr) {
      std::printf("  %-26s %5.2fx  (lorix %.1f MB/s, md4c %.1f MB/s)\n", name.c_str(), *m / *l,
                  static_cast<double>(bytesOf(name)) / *l / 1e6,
                  static_cast<double>(bytesOf(name)) / *m / 1e6);
    }
    const double* own = reporter.find("lorixInPlace/" + name);
    if (own != nullptr && m != nullptr) {
      std::printf("  %-26s %5.2fx  (lorix %.1f MB/s; its own copy, converted in place)\n",
                  (name + ", in place").c_str(), *m / *own,
                  static_cast<double>(bytesOf(name)) / *own / 1e6);
    }
  }
  const double* base = reporter.find("lorix/Readmes");
  std::printf(
      "hostile inputs: cost per byte against the README set's (goal <= 5), and the time\n"
      "of the doubled input against the plain one (goal <= 2.5):\n");
  auto hostileLine = [&](const std::string& label, const std::string& one, const std::string& two) {
    const double* t1 = reporter.find("lorix/" + one);
    const double* t2 = reporter.find("lorix/" + two);
    if (t1 == nullptr) return;
    std::printf("  %-26s", label.c_str());
    if (base != nullptr) {
      double perByte = *t1 / static_cast<double>(bytesOf(one));
      std::printf(" per byte %5.2f", perByte / (*base / static_cast<double>(bytesOf("Readmes"))));
    }
    if (t2 != nullptr) std::printf("   doubled %4.2f", *t2 / *t1);
    const double* m1 = reporter.find("md4c/" + one);
    const double* m2 = reporter.find("md4c/" + two);
    if (m1 != nullptr && m2 != nullptr) std::printf(" (md4c doubled %4.2f)", *m2 / *m1);
    std::printf("\n");
  };
  hostileLine("LazyQuote", "LazyQuote/lines:50000", "LazyQuote/lines:100000");
  hostileLine("PipeTable", "PipeTable/bytes:5000000", "PipeTable/bytes:10000000");
  for (int kind = 0; kind < kHostileKinds; ++kind) {
    std::string k = "Hostile/kind:" + std::to_string(kind);
    hostileLine(k, k + "/bytes:" + std::to_string(kHostileSize),
                k + "/bytes:" + std::to_string(2 * kHostileSize));
  }
  return 0;
}
