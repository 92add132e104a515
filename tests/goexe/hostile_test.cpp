// Hostile executables: name tables whose lookups would each run to the end of one long string
// (the work must grow linearly with the file), and files whose claimed sizes or scanned areas
// would make lorix copy or touch gigabytes (its resident memory must stay small).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "build_info.h"
#include "elf_file.h"
#include "executable.h"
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

// An ELF file of one writable segment of `size` bytes at address `addr`, all of it a hole,
// and no sections.
std::string segmentFile(const std::string& name, std::uint64_t size,
                        std::uint64_t addr = 0x1000000) {
  test::Writer w;
  w.u8(0x7f), w.str("ELF"), w.u8(2), w.u8(1), w.u8(1);
  w.pad(16);
  w.u16(2), w.u16(62), w.u32(1), w.u64(0), w.u64(64), w.u64(0);  // e_phoff 64, no sections
  w.u32(0), w.u16(64), w.u16(56), w.u16(1), w.u16(64), w.u16(0), w.u16(0);
  w.u32(1), w.u32(6), w.u64(0x1000), w.u64(addr), w.u64(addr);  // PT_LOAD, RW, at offset 0x1000
  w.u64(size), w.u64(size), w.u64(0x1000);
  return sparseFile(name, w.b, 0x1000 + size);
}

// Writes `bytes` at `offset` of the file at `path`.
void writeAt(const std::string& path, std::uint64_t offset, const ByteVec& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Whether the file system says that `offset` of the file at `path` lies in a hole (some do
// not tell, and then the search reads the holes too).
bool inAHole(const std::string& path, std::uint64_t offset) {
  int fd = ::open(path.c_str(), O_RDONLY);
  off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  bool hole = (data < 0 && errno == ENXIO) || data > static_cast<off_t>(offset);
  ::close(fd);
  return hole;
}

// A build-information record with inline strings whose module text names `path`.
ByteVec inlineRecord(const std::string& path) {
  const std::string mark(16, '\x01');  // the reader checks the frame's length, not its bytes
  const std::string mod = mark + "path\t" + path + "\nmod\t" + path + "\t(devel)\t\n" + mark;
  test::Writer w;
  w.str(std::string("\xff Go buildinf:", 14));
  w.u8(8), w.u8(2);
  w.pad(32);
  test::uvarint(w, 6);
  w.str("go1.22");
  test::uvarint(w, mod.size());
  w.str(mod);
  return w.b;
}

// The resident memory of this process.
long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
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

TEST(HugeFiles, BuildInformationSearchSkipsHoles) {
  // A writable segment of 4 GiB without the record's magic, which the file does not store.
  std::string file = segmentFile("huge-segment", std::uint64_t{4} << 30);
  if (!inAHole(file, 0x1000)) GTEST_SKIP() << "the file system does not report holes";
  const std::uint64_t before = buildInfoBytesScanned();
  std::optional<Error> buildInfoError;
  auto p = getMainPath(file, &buildInfoError);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().text(),
            "main path not found: file format is neither of ELF, Mach-O, or PE: "
            "empty .text");
  ASSERT_TRUE(buildInfoError);
  EXPECT_EQ(buildInfoError->text(), "not a Go executable");
  EXPECT_EQ(buildInfoBytesScanned() - before, 0u) << "bytes of holes read";
  expectOneLineSmallAndQuiet(file);
}

TEST(HugeFiles, BuildInformationBetweenHolesIsFound) {
  // Stretches of data between holes of a 4 GiB segment; the record lies in the last one, at
  // an address that is 16-byte aligned but 8 bytes past the start of a file-system block.
  const std::uint64_t seg = 0x1000;  // file offset of the segment
  std::string file = segmentFile("sparse-record", std::uint64_t{4} << 30, 0x1000008);
  writeAt(file, seg + (std::uint64_t{1} << 30) + 0x123, ByteVec(0x10000, 0xff));
  writeAt(file, seg + (std::uint64_t{3} << 30) + 0x108, inlineRecord("example.com/sparse/cmd/x"));
  if (!inAHole(file, seg + (std::uint64_t{2} << 30))) {
    GTEST_SKIP() << "the file system does not report holes";
  }
  const std::uint64_t before = buildInfoBytesScanned();
  auto p = getMainPath(file);
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(p->importPath, "example.com/sparse/cmd/x");
  EXPECT_EQ(p->route, MainPathRoute::BuildInformation);
  EXPECT_LT(buildInfoBytesScanned() - before, std::uint64_t{1} << 20) << "bytes read";
}

TEST(HugeFiles, WhereHolesAreUnknownTheSearchReadsAllAndHandsItBack) {
  // Where the file system cannot tell data from holes, the search reads the whole area and
  // drops from resident memory what it has read as it goes: 64 MiB read, the record at the
  // end found, and the process no bigger than before.
  const std::uint64_t size = std::uint64_t{64} << 20;
  std::string file = segmentFile("holes-unknown", size, 0x1000008);
  writeAt(file, 0x1000 + size - 0x1000 + 0x108, inlineRecord("example.com/dense/cmd/y"));
  auto exe = openExecutable(file);
  ASSERT_TRUE(exe) << exe.error().text();
  auto image = exe->image();
  ASSERT_TRUE(image) << image.error().text();
  std::uint64_t released = 0;
  const std::uint64_t before = buildInfoBytesScanned();
  const long rss = residentKiB();
  auto info = readBuildInfo(**image, {.dataIn = {}, .release = [&](Bytes scanned) {
                                        released += scanned.size();
                                        exe->release(scanned);
                                      }});
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->mainPath, "example.com/dense/cmd/y");
  EXPECT_GT(buildInfoBytesScanned() - before, size - 0x2000);
  EXPECT_GT(released, size - 0x2000 - (std::uint64_t{1} << 20));
  EXPECT_LT(residentKiB() - rss, 16 * 1024) << "KiB still resident after the search";
}

// An ELF file whose .gopclntab, just under the largest size read, claims `nfunc` functions
// whose function table lies in a hole: only the table's header is stored.
std::string holeyFunctionTable(const std::string& name, std::uint64_t nfunc) {
  const std::uint64_t size = LineTable::kMaxSize - 0x1000;
  const std::uint64_t functab = 0x1000;  // the first byte past the stored block
  test::Writer t;
  t.u32(0xfffffff0), t.u8(0), t.u8(0), t.u8(1), t.u8(8);  // Go 1.18 layout, 64-bit
  t.u64(nfunc), t.u64(1), t.u64(0x401000);
  for (int i = 0; i < 4; ++i) t.u64(0x48);  // names, compilation units, files, pc tables
  t.u64(functab);
  test::ElfLayout layout{
      true, false, {{".text", 0x401000, test::bytesOf("code"), 1, 6}, {".gopclntab", 0, {}}}};
  layout.sections[1].offset = 0x1000;
  layout.sections[1].size = size;
  ByteVec head = test::buildElf(layout);
  head.resize(0x1000);
  head.insert(head.end(), t.b.begin(), t.b.end());
  return sparseFile(name, head, 0x1000 + size);
}

TEST(HugeFiles, FunctionTableInAHoleIsWalkedOnlyUpToTheLimit) {
  // Every function record the walk for main.main reads lies in the first stored block; the
  // function table itself, in a hole, is what it touches.
  const std::uint64_t most = LineTable::kMaxFunctabSize / 8;
  expectOneLineSmallAndQuiet(holeyFunctionTable("functab-at-limit", most));
  // The largest count that fits the table: far more than any Go executable has.
  const std::uint64_t fits = (LineTable::kMaxSize - 0x2000) / 8 - 1;
  std::string file = holeyFunctionTable("functab-filling-the-table", fits);
  auto p = getMainPathDwarf(file);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().text(), "main path not found: cannot create symbol table: pclntab of " +
                                  std::to_string(fits) +
                                  " functions lists more than any Go executable has (at most " +
                                  std::to_string(most) + " are read)");
  expectOneLineSmallAndQuiet(file);
  EXPECT_FALSE(getMainPathDwarf(holeyFunctionTable("functab-past-limit", most + 1)));
}

}  // namespace
}  // namespace lorix
