// getMainPath on real Go executables, by each route. The cost should follow the bytes of the
// sections read, not the size of the file: a 50 MB file padded from a small one costs the same
// as the small one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/dwarf/dwarf.h"
#include "support/log.h"

namespace {

namespace fs = std::filesystem;

const std::string& workDir() {
  struct Dir {
    Dir() {
      std::string tmpl = (fs::temp_directory_path() / "lorix-bench-XXXXXX").string();
      if (::mkdtemp(tmpl.data()) == nullptr) return;
      path = tmpl;
      std::string cmd = "tar -xJf '" LORIX_SOURCE_DIR
                        "/tests/goexe/fixtures/go-fixtures.tar.xz' -C '" +
                        path + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot unpack the fixtures\n");
    }
    ~Dir() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
  };
  static const Dir dir;
  return dir.path;
}

std::vector<char> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of `src` grown to `size` bytes with zeros after its end, optionally without its
// build-information record.
std::string variant(const std::string& src, const std::string& name, std::size_t size,
                    bool dropRecord) {
  std::string path = workDir() + "/" + name;
  if (fs::exists(path)) return path;
  auto b = slurp(src);
  if (dropRecord) {
    const std::string magic("\xff Go buildinf:", 14);
    auto it = std::search(b.begin(), b.end(), magic.begin(), magic.end());
    if (it != b.end()) *it = 0;
  }
  if (b.size() < size) b.resize(size, 0);
  std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
  return path;
}

std::string npm(const std::string& file) {
  std::string cache =
      std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.cache/lorix/npm";
  std::string cmd = "bash '" LORIX_SOURCE_DIR "/tests/goexe/fetch-npm-fixtures.sh' '" + cache + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot fetch the npm fixtures\n");
  return cache + "/" + file;
}

void run(benchmark::State& state, const std::string& path, bool record) {
  int devnull = ::open("/dev/null", O_WRONLY);
  lorix::setLogFd(devnull);  // the build-information route logs its path
  for (auto _ : state) {
    auto p = lorix::getMainPath(path);
    if (!p) state.SkipWithError(p.error().text().c_str());
    benchmark::DoNotOptimize(p);
  }
  lorix::setLogFd(STDERR_FILENO);
  ::close(devnull);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  state.SetLabel(record ? "build information" : "symbol table");
}

const std::string kHello = "hello-linux-amd64";

void BM_BuildInfo_Hello(benchmark::State& s) { run(s, workDir() + "/" + kHello, true); }
void BM_BuildInfo_Hello50MB(benchmark::State& s) {
  run(s, variant(workDir() + "/" + kHello, "hello-50mb", 50'000'000, false), true);
}
void BM_BuildInfo_Esbuild(benchmark::State& s) {
  run(s, npm("@esbuild_linux-x64-0.20.0.exe"), true);
}
void BM_SymbolTable_Hello(benchmark::State& s) {
  run(s, variant(workDir() + "/" + kHello, "hello-norecord", 0, true), false);
}
void BM_SymbolTable_Hello50MB(benchmark::State& s) {
  run(s, variant(workDir() + "/" + kHello, "hello-norecord-50mb", 50'000'000, true), false);
}
void BM_SymbolTable_Esbuild(benchmark::State& s) {
  run(s, variant(npm("@esbuild_linux-x64-0.20.0.exe"), "esbuild-norecord", 0, true), false);
}
void BM_SymbolTable_EsbuildS390x(benchmark::State& s) {
  run(s, npm("@esbuild_linux-s390x-0.28.2.exe"), false);
}

BENCHMARK(BM_BuildInfo_Hello)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildInfo_Hello50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildInfo_Esbuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_Hello)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_Hello50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_Esbuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_EsbuildS390x)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
