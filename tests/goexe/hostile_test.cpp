// Hostile executables: name tables whose lookups would each run to the end of one long string
// (the work must grow linearly with the file), and files whose claimed sizes or scanned areas
// would make lorix copy or touch gigabytes (its resident memory must stay small).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "elf_file.h"
#include "go_tables.h"
#include "goexe/main_package.h"
#include "line_table.h"
#include "pe_file.h"
#include "tests/goexe/builders.h"
#include "tests/goexe/fixtures.h"

namespace lorix {
namespace {

using test::ByteVec;

std::uint32_t u32At(const ByteVec& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void setU32(ByteVec& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Bytes searched for NULs while `f` runs.
std::uint64_t searchedBy(const std::function<void()>& f) {
  std::uint64_t before = StringTable::bytesSearched();
  f();
  return StringTable::bytesSearched() - before;
}

// Runs `lookups(n)` on hostile inputs of n names pointing into one run of 64 n bytes, for n
// and 2n. A lookup that searched the run each time would cost n x 64 n bytes, and four times
// that for the doubled input; the bound is the run plus a little per name.
void expectLinear(const std::function<void(std::size_t)>& lookups) {
  const std::size_t n = 1000;
  std::uint64_t once = searchedBy([&] { lookups(n); });
  std::uint64_t twice = searchedBy([&] { lookups(2 * n); });
  EXPECT_LT(once, 64 * n * 4) << "lookups searched the long run again and again";
  EXPECT_LT(twice, 64 * 2 * n * 4);
  EXPECT_LT(twice, once * 5 / 2) << "work grew faster than the input";
}

const std::string kRun(64, 'a');
std::string longRun(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += kRun;
  return s;
}

TEST(HostileNames, ElfSectionNames) {
  expectLinear([](std::size_t n) {
    test::ElfLayout layout{true, false, {{".text", 0x401000, test::bytesOf("code"), 1, 6}}};
    for (std::size_t i = 0; i < n; ++i) layout.sections.push_back({"s", 0, {}});
    layout.sections.push_back({longRun(n), 0, {}});
    ByteVec b = test::buildElf(layout);
    std::uint64_t shoff = 0;
    std::memcpy(&shoff, b.data() + 40, 8);
    // Every section's name starts somewhere inside the long one.
    const std::size_t longIndex = layout.sections.size();  // after the null entry
    const std::uint32_t run = u32At(b, shoff + 64 * longIndex);
    for (std::size_t i = 2; i < longIndex; ++i) {
      setU32(b, shoff + 64 * i, run + static_cast<std::uint32_t>(i % 64));
    }
    auto f = ElfFile::parse(b);
    ASSERT_TRUE(f) << f.error().text();
    EXPECT_EQ(f->sections()[5].name, longRun(n).substr(5));
    EXPECT_EQ(f->section(".gopclntab"), nullptr);
  });
}

TEST(HostileNames, PeSymbolAndLongSectionNames) {
  expectLinear([](std::size_t n) {
    test::PeLayout layout;
    layout.sections = {{".text", 0x1000, test::bytesOf("code")}};
    for (std::size_t i = 0; i < n; ++i) {
      layout.sections.push_back({".long" + std::to_string(i), 0x2000, {}});
      layout.symbols.push_back({"sym.number." + std::to_string(i), 0, 1});
    }
    layout.symbols.push_back({longRun(n), 0, 1});
    ByteVec b = test::buildPe(layout);
    // Point every symbol's name and every long section name into the long name.
    const std::size_t coff = 0x44;
    const std::size_t symoff = u32At(b, coff + 8);
    const std::size_t secoff = coff + 20 + 240;
    const std::uint32_t run = u32At(b, symoff + 18 * n + 4);
    for (std::size_t i = 0; i < n; ++i) {
      setU32(b, symoff + 18 * i + 4, run + static_cast<std::uint32_t>(i % 64));
      std::string ref = "/" + std::to_string(run + i % 64);
      ref.resize(8, '\0');
      std::memcpy(b.data() + secoff + 40 * (i + 1), ref.data(), 8);
    }
    auto f = PeFile::parse(b);
    ASSERT_TRUE(f) << f.error().text();
    EXPECT_EQ(f->sections()[1].name, longRun(n));
    auto t = getTablePe(b);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().text(), "(e)pclntab not found: no pclntab symbol found");
  });
}

TEST(HostileNames, PclntabFunctionNames) {
  expectLinear([](std::size_t n) {
    std::vector<test::PcFunc> funcs;
    for (std::size_t i = 0; i < n; ++i) funcs.push_back({"f", 16 * i, 16, "/x.go", 1});
    funcs.push_back({longRun(n), 16 * n, 16, "/x.go", 1});
    auto b = test::buildPclntab(test::PcVersion::V118, std::endian::little, 8, 1, 0x1000, funcs);
    // Every record's name offset (4 bytes after its entry) points into the long name.
    std::uint64_t functab = 0;
    std::memcpy(&functab, b.data() + 8 + 7 * 8, 8);
    auto record = [&](std::size_t i) { return functab + u32At(b, functab + (2 * i + 1) * 4); };
    const std::uint32_t run = u32At(b, record(n) + 4);
    for (std::size_t i = 0; i < n; ++i) {
      setU32(b, record(i) + 4, run + static_cast<std::uint32_t>(i % 64));
    }
    auto t = LineTable::parse(b, 0x1000);
    ASSERT_TRUE(t) << t.error().text();
    EXPECT_EQ(t->findFunc("main.main"), std::nullopt);
    EXPECT_EQ(t->funcs().size(), n + 1);
  });
}

// ---- huge files -----------------------------------------------------------------------------

// An executable file of `size` bytes that holds `head` and nothing else (the rest is a hole).
std::string sparseFile(const std::string& name, const ByteVec& head, std::uint64_t size) {
  std::string path = test::tempFile(name, head);
  EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
  EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
  return path;
}

struct Run {
  int status = -1;
  std::string err;
  long maxRssKiB = 0;
};

// Runs lorix on `file` and measures its peak resident memory.
Run runLorix(const std::string& file) {
  std::string errPath = test::tempDir() + "/lorix-stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open("/dev/null", O_WRONLY);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execl(LORIX_BIN, "lorix", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Run r;
  rusage ru{};
  int status = 0;
  ::wait4(pid, &status, 0, &ru);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.maxRssKiB = ru.ru_maxrss;
  auto bytes = test::readFile(errPath);
  r.err.assign(bytes.begin(), bytes.end());
  return r;
}

// An ELF file of one writable segment of `size` bytes, all of it a hole, and no sections.
std::string segmentFile(const std::string& name, std::uint64_t size) {
  test::Writer w;
  w.u8(0x7f), w.str("ELF"), w.u8(2), w.u8(1), w.u8(1);
  w.pad(16);
  w.u16(2), w.u16(62), w.u32(1), w.u64(0), w.u64(64), w.u64(0);  // e_phoff 64, no sections
  w.u32(0), w.u16(64), w.u16(56), w.u16(1), w.u16(64), w.u16(0), w.u16(0);
  w.u32(1), w.u32(6), w.u64(0x1000), w.u64(0x1000000), w.u64(0x1000000);  // PT_LOAD, RW
  w.u64(size), w.u64(size), w.u64(0x1000);
  return sparseFile(name, w.b, 0x1000 + size);
}

// What lorix holds resident on a small file of the same kind (the sanitizer builds start
// high), so that what a huge file adds can be measured against it.
long baselineKiB() {
  static const long kib = runLorix(segmentFile("small-segment", 0x1000)).maxRssKiB;
  return kib;
}

void expectOneLineSmallAndQuiet(const std::string& file) {
  Run r = runLorix(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "No source path in " + file + " - " + file + " is perhaps no Go binary\n");
  EXPECT_LT(r.maxRssKiB, baselineKiB() + 32 * 1024) << "peak resident memory in KiB";
}

TEST(HugeFiles, ClaimedPclntabIsRefusedNotCopied) {
  // 8 KB of content in a 12 GiB file whose .gopclntab claims nearly all of it.
  const std::uint64_t size = std::uint64_t{12} << 30;
  auto table = test::buildPclntab(test::PcVersion::V118, std::endian::little, 8, 1, 0x401000,
                                  {{"main.main", 0, 16, "/x/main.go", 3}});
  test::ElfLayout layout{
      true, false, {{".text", 0x401000, test::bytesOf("code"), 1, 6}, {".gopclntab", 0, {}}}};
  layout.sections[1].offset = 0x1000;
  layout.sections[1].size = size - 0x1000;
  ByteVec head = test::buildElf(layout);
  ASSERT_LT(head.size(), 0x1000u);
  head.resize(0x1000);
  head.insert(head.end(), table.begin(), table.end());
  std::string file = sparseFile("huge-pclntab", head, size);
  auto p = getMainPathDwarf(file);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().text(),
            "main path not found: cannot create symbol table: pclntab of 0x2fffff000 bytes is "
            "larger than any Go executable's (at most 1 GiB is read)");
  expectOneLineSmallAndQuiet(file);
}

TEST(HugeFiles, BuildInformationSearchHandsBackWhatItScanned) {
  // A writable segment of 256 MiB without the record's magic: the search reads all of it.
  std::string file = segmentFile("huge-segment", std::uint64_t{256} << 20);
  std::optional<Error> buildInfoError;
  auto p = getMainPath(file, &buildInfoError);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().text(),
            "main path not found: file format is neither of ELF, Mach-O, or PE: "
            "empty .text");
  ASSERT_TRUE(buildInfoError);
  EXPECT_EQ(buildInfoError->text(), "not a Go executable");
  expectOneLineSmallAndQuiet(file);
}

}  // namespace
}  // namespace lorix
