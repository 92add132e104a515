// getMainPath on real Go executables, by each route. The cost should follow the bytes of the
// sections read, not the size of the file: a 50 MB file padded from a small one costs the same
// as the small one. Then hostile executables whose name tables point many names into one long
// run, doubled in size step by step: the fitted complexity must be O(N), not O(N^2).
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

#include "executable.h"
#include "goexe/main_package.h"
#include "pclntab.h"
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
    if (p && p->route == lorix::MainPathRoute::BuildInformation) {
      lorix::logLine({p->importPath});  // as the front end does
    }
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

// ---- hostile name tables --------------------------------------------------------------------

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
  put32(b, at, static_cast<std::uint32_t>(v)),
      put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// A 64-bit ELF file of n section headers whose names all start inside one run of 64 n bytes
// without NUL, using the extended numbering (the count in section header 0).
std::vector<std::uint8_t> hostileElf(std::size_t n) {
  const std::size_t run = 64 * n, names = 64, shoff = names + run + 8;
  std::vector<std::uint8_t> b(shoff + 64 * n, 0);
  b[0] = 0x7f, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 2, b[5] = 1, b[6] = 1;
  put16(b, 16, 2), put16(b, 18, 62), put32(b, 20, 1);
  put64(b, 40, shoff);
  put16(b, 52, 64), put16(b, 54, 56), put16(b, 58, 64), put16(b, 60, 0), put16(b, 62, 0xffff);
  std::fill(b.begin() + names, b.begin() + names + run, 'a');  // NUL at names + run
  put64(b, shoff + 32, n);                                     // section count
  put32(b, shoff + 40, 1);                                     // name table index
  // Section 1: the name table itself.
  put32(b, shoff + 64 + 4, 3), put64(b, shoff + 64 + 24, names), put64(b, shoff + 64 + 32, run + 1);
  for (std::size_t i = 2; i < n; ++i)
    put32(b, shoff + 64 * i, static_cast<std::uint32_t>(i % 4096));
  return b;
}

// A PE file of n COFF symbols whose long names all start inside one run of 64 n bytes.
std::vector<std::uint8_t> hostilePe(std::size_t n) {
  const std::size_t symoff = 0x200, run = 64 * n, stroff = symoff + 18 * n;
  std::vector<std::uint8_t> b(stroff + 4 + run + 1, 0);
  b[0] = 'M', b[1] = 'Z';
  put32(b, 0x3c, 0x40);
  b[0x40] = 'P', b[0x41] = 'E';
  put16(b, 0x44, 0x8664), put16(b, 0x46, 0), put32(b, 0x4c, symoff),
      put32(b, 0x50, static_cast<std::uint32_t>(n)), put16(b, 0x54, 240);
  put16(b, 0x58, 0x20b), put64(b, 0x58 + 24, 0x400000);
  for (std::size_t i = 0; i < n; ++i) {
    put32(b, symoff + 18 * i + 4, static_cast<std::uint32_t>(4 + i % 4096));
    put16(b, symoff + 18 * i + 12, 1);
  }
  put32(b, stroff, static_cast<std::uint32_t>(4 + run + 1));
  std::fill(b.begin() + stroff + 4, b.begin() + stroff + 4 + run, 'a');
  return b;
}

void runHostile(benchmark::State& state, std::vector<std::uint8_t> (*make)(std::size_t)) {
  auto bytes = make(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto exe = lorix::Executable::view(bytes);
    auto p = lorix::readMainPackage(exe);
    benchmark::DoNotOptimize(p);
  }
  state.SetComplexityN(static_cast<std::int64_t>(bytes.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_HostileElfSectionNames(benchmark::State& s) { runHostile(s, hostileElf); }
void BM_HostilePeSymbolNames(benchmark::State& s) { runHostile(s, hostilePe); }

BENCHMARK(BM_HostileElfSectionNames)
    ->RangeMultiplier(2)
    ->Range(1 << 12, 1 << 16)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostilePeSymbolNames)
    ->RangeMultiplier(2)
    ->Range(1 << 12, 1 << 16)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BuildInfo_Hello)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildInfo_Hello50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildInfo_Esbuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_Hello)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_Hello50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_Esbuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolTable_EsbuildS390x)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
