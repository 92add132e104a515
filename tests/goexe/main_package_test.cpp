// The main package's import path: both routes on real Go executables of every format, the
// error chains, and stripPath under POSIX and Windows rules.
#include "goexe/main_package.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "build_info.h"
#include "go_tables.h"
#include "mapped_file.h"
#include "pclntab.h"
#include "support/log.h"
#include "tests/goexe/builders.h"
#include "tests/goexe/fixtures.h"

namespace lorix {
namespace {

// Folds success and failure into one string so that a single EXPECT_EQ checks either; a value is
// wrapped in "(success: …)", so it can never equal an expected error text.
std::string errorText(const Result<std::string>& r) {
  return r ? "(success: " + *r + ")" : r.error().text();
}
// Only the import path is shown for a MainPackage; the tests check the route and the module
// separately.
std::string errorText(const Result<MainPackage>& r) {
  return r ? "(success: " + r->importPath + ")" : r.error().text();
}

// Runs `f` with the diagnostics going to a file and returns what was logged.
template <class F>
std::string logged(F&& f) {
  // Each call logs to the same path, and O_TRUNC empties whatever an earlier call left there, so
  // the result holds only what `f` logged.
  std::string path = test::tempDir() + "/log";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  // Logging is redirected only while `f` runs; an ASSERT inside the lambda returns from the
  // lambda, so the restore below still runs.
  setLogFd(fd);
  f();
  // Logging points back at stderr before the descriptor is closed, so later diagnostics never go
  // to a closed descriptor.
  setLogFd(STDERR_FILENO);
  ::close(fd);
  // The file is read back by its path after closing, so everything written through the descriptor
  // is there.
  auto b = test::readFile(path);
  return std::string(b.begin(), b.end());
}

TEST(StripPath, PosixRules) {
  struct Case {
    const char* in;
    const char* want;
  };
  // "/src" has no slash after it, so it matches neither marker and stays whole.
  const Case cases[] = {
      {"/home/u/go/src/domain/owner/project", "domain/owner/project"},
      {"/home/u/go/pkg/mod/domain/owner/project@v1.2.3/cmd/tool",
       "domain/owner/project@v1.2.3/cmd/tool"},
      {"/home/u/go/pkg/mod/domain/owner/project@v1.2.3/src/x", "x"},  // "/src/" is tried first
      {"/a/src/b/src/c", "b/src/c"},                                  // its first occurrence
      {"/work/project", "/work/project"},
      {"domain/owner/project", "domain/owner/project"},  // relative: unchanged
      {"rel/src/x", "rel/src/x"},
      {"/src/x", "x"},
      {"/src", "/src"},
      {"\\home\\u\\go\\src\\d\\o\\p", "d/o/p"},  // backslashes become "/" first
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stripPath(c.in, PathRules::posix()), c.want) << c.in;
  }
}

// Under Windows rules only a drive path such as "C:/…" or a "\\\\host" share path counts as
// absolute, so a POSIX path is returned unchanged; backslashes still become "/" even when nothing
// is stripped.
TEST(StripPath, WindowsRules) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"C:\\Users\\u\\go\\src\\domain\\owner\\project", "domain/owner/project"},
      {"C:/Users/u/go/pkg/mod/domain/owner/project@version/cmd/tool",
       "domain/owner/project@version/cmd/tool"},
      {"C:/Users/u/go/pkg/mod/domain/owner/project@version/src/x", "x"},
      {"/home/u/go/src/domain/owner/project",
       "/home/u/go/src/domain/owner/project"},  // not absolute
      {"C:/work/project", "C:/work/project"},
      {"C:\\work\\project", "C:/work/project"},
      {"C:src\\x", "C:src/x"},  // drive-relative
      {"\\\\host\\share\\go\\src\\d\\p", "d/p"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stripPath(c.in, PathRules::windows()), c.want) << c.in;
  }
}

// Builds a Go 1.18-layout, little-endian table with 8-byte pointers and quantum 1, its text
// starting at 0x401000, and parses it the same way the reader does.
Pclntab tableOf(const std::vector<test::PcFunc>& funcs) {
  auto bytes =
      test::buildPclntab(test::PcVersion::V118, std::endian::little, 8, 1, 0x401000, funcs);
  auto t = Pclntab::make(bytes, 0x401000);
  EXPECT_TRUE(t) << t.error().text();
  return std::move(*t);
}

TEST(MainPathFromTable, DirectoryOfMainMainsFile) {
  struct Case {
    const char* name;
    std::string file;
    const PathRules& rules;
    std::string want;
  };
  const Case cases[] = {
      {"GOPATH on Windows", "C:\\Users\\u\\go\\src\\domain\\owner\\project\\main.go",
       PathRules::windows(), "domain/owner/project"},
      {"module cache on Windows",
       "C:/Users/u/go/pkg/mod/domain/owner/project@version/cmd/tool/main.go", PathRules::windows(),
       "domain/owner/project@version/cmd/tool"},
      {"POSIX build read on Windows", "/home/u/go/src/domain/owner/project/main.go",
       PathRules::windows(), "/home/u/go/src/domain/owner/project"},
      {"outside GOPATH on Windows", "C:/work/project/main.go", PathRules::windows(),
       "C:/work/project"},
      {"GOPATH on POSIX", "/home/u/go/src/domain/owner/project/main.go", PathRules::posix(),
       "domain/owner/project"},
      {"trimmed path", "domain/owner/project/cmd/x/main.go", PathRules::posix(),
       "domain/owner/project/cmd/x"},
      {"bare file name", "main.go", PathRules::posix(), "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // runtime.main comes first, at offset 0, so main.main is not function 0 and has to be found by
    // its name.
    auto table = tableOf({{"runtime.main", 0, 0x10, "/go/src/runtime/proc.go", 1},
                          {"main.main", 0x10, 0x10, c.file, 3}});
    EXPECT_EQ(errorText(mainPathFromTable(table, c.rules)), "(success: " + c.want + ")");
  }
}

// "main.mainx" shows that the name must match whole: a longer name that starts with main.main is
// not taken.
TEST(MainPathFromTable, Errors) {
  auto noMain = tableOf({{"runtime.main", 0, 0x10, "/go/src/runtime/proc.go", 1},
                         {"main.mainx", 0x10, 0x10, "/x/main.go", 3}});
  EXPECT_EQ(errorText(mainPathFromTable(noMain)), "main path not found");
  // main.main whose pcfile table names no file: a failure, not the directory ".".
  auto bytes = test::buildPclntab(test::PcVersion::V118, std::endian::little, 8, 1, 0x401000,
                                  {{"main.main", 0, 0x10, "/x/main.go", 3}});
  // In a Go 1.18 table the header words start at byte 8 and are 8 bytes wide here; word 4 is read
  // as the offset of the compilation-unit file table. The copy into a host integer works because
  // both the table and the host are little-endian.
  std::uint64_t cutab = 0;
  std::memcpy(&cutab, bytes.data() + 8 + 4 * 8, 8);                // header word 4
  // Four 0xff bytes fill the first slot of that file table, so main.main's pcfile value resolves
  // to no file.
  std::fill_n(bytes.begin() + static_cast<long>(cutab), 4, 0xff);  // the file's slot: none
  auto t = Pclntab::make(bytes, 0x401000);
  ASSERT_TRUE(t);
  // The failure names the function and its entry address instead of returning "." for an empty
  // file name.
  EXPECT_EQ(errorText(mainPathFromTable(*t)),
            "main path not found: no source file for main.main at 0x401000");
}

// Each layer puts its own context before the inner error: "main path not found: ", then the format
// detection's prefix, then the error from the last reader tried. When no magic matches, the PE
// reader's error is the one reported.
TEST(GetMainPathDwarf, ErrorChains) {
  const std::string text = test::tempFile("notes.txt", test::bytesOf("just a text file\n"));
  // An ELF file whose .gopclntab header carries a magic the table reader rejects, so the chain
  // ends in the table parse under "cannot create symbol table".
  const std::string badMagic = test::tempFile(
      "bad-pclntab",
      test::buildElf({true,
                      false,
                      {{".text", 0x401000, test::bytesOf("code"), 1, 6},
                       {".gopclntab", 0x500000,
                        test::bytesOf(std::string("\xfd\xff\xff\xff\0\0\1\x08", 8))}}}));
  // The ELF magic matches here, so the ELF reader's own error ("empty .gopclntab") is reported,
  // not the PE one.
  const std::string noPclntab = test::tempFile(
      "no-pclntab",
      test::buildElf({true, false, {{".text", 0x401000, test::bytesOf("code"), 1, 6}}}));
  struct Case {
    const char* name;
    std::string file;
    std::string want;
  };
  // The last case shows that control characters in a file name come out in caret form, with the
  // escape byte printed as "^[".
  const Case cases[] = {
      {"missing file", "/nonexistent/lorix/x",
       "main path not found: Error opening file /nonexistent/lorix/x: No such file or directory"},
      {"a directory", test::tempDir(),
       "main path not found: Error opening file " + test::tempDir() + ": is a directory"},
      {"text file", text,
       "main path not found: file format is neither of ELF, Mach-O, or PE: file is not a PE "
       "binary: no MZ header"},
      {"empty file", test::tempFile("empty", {}),
       "main path not found: file format is neither of ELF, Mach-O, or PE: file is not a PE "
       "binary: no MZ header"},
      {"ELF without .gopclntab: the ELF reader's error", noPclntab,
       "main path not found: file format is neither of ELF, Mach-O, or PE: empty .gopclntab"},
      {"broken thin Mach-O: the Mach-O reader's error",
       test::tempFile("broken-macho", {0xcf, 0xfa, 0xed, 0xfe, 7, 0, 0, 1}),
       "main path not found: file format is neither of ELF, Mach-O, or PE: file has neither elf "
       "nor macho format: file too short for a Mach-O header"},
      {"universal file: no reader takes it, the PE error",
       test::tempFile("fat", {0xca, 0xfe, 0xba, 0xbe, 0, 0, 0, 1}),
       "main path not found: file format is neither of ELF, Mach-O, or PE: file is not a PE "
       "binary: no MZ header"},
      {"unknown pclntab magic", badMagic,
       "main path not found: cannot create symbol table: unknown pclntab magic 0xfffffffd"},
      {"control characters in the name", "/nonexistent/\x1b[31m",
       "main path not found: Error opening file /nonexistent/^[[31m: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the symbol-table route is exercised here.
    EXPECT_EQ(errorText(getMainPathDwarf(c.file)), c.want);
    // getMainPath falls back to the same route and reports its error; the record's error,
    // which chose that route, is kept apart.
    std::optional<Error> buildInfoError;
    // getMainPath tries the build-information record first. Its failure goes into buildInfoError,
    // not into the returned error, and the returned error must match the symbol-table route's
    // error exactly, with nothing logged.
    std::string log =
        logged([&] { EXPECT_EQ(errorText(getMainPath(c.file, &buildInfoError)), c.want); });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(buildInfoError);
  }
}

// The check has to look at the file type: opening a FIFO that has no writer is where the wait
// would come from.
TEST(MappedFile, RefusesWhatIsNoRegularFile) {
  std::string fifo = test::tempDir() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto m = MappedFile::open(fifo);  // must not wait for a writer
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().text(), "not a regular file");
}

// Real executables built by Go 1.19 for every format, by both routes.
TEST(RealExecutables, BothRoutes) {
  // Each fixture is read twice: once as built, through the record, and once as a copy with the
  // record removed, through the symbol table.
  for (const auto& f : test::goFixtures()) {
    SCOPED_TRACE(f.name);
    // The reader logs nothing; the front end prints the path line (LorixPrintsThePathLine).
    Result<MainPackage> p = fail("not run");
    std::string log = logged([&] { p = getMainPath(f.path); });
    EXPECT_EQ(errorText(p), "(success: " + f.buildInfoPath + ")");
    EXPECT_EQ(log, "");
    if (p) {
      EXPECT_EQ(p->route, MainPathRoute::BuildInformation);
    }

    // Without the record only the symbol table is left; it names main.main's directory.
    std::string stripped = test::withoutBuildInfo(f.path, f.name + ".norecord");
    // This confirms that the copy really lacks the record, so the later result must come from the
    // symbol table.
    EXPECT_FALSE(readBuildInfo(test::readFile(stripped)));
    std::string want = "(success: " + f.symbolPath + ")";
    if (f.name.ends_with("-s.exe")) {
      // -ldflags=-s leaves a PE file without COFF symbols.
      want =
          "main path not found: file format is neither of ELF, Mach-O, or PE: (e)pclntab not "
          "found: no pclntab symbol found";
    }
    // Without the record, the route is SymbolTable and no module is known; module data comes only
    // from the record.
    log = logged([&] {
      auto q = getMainPath(stripped);
      EXPECT_EQ(errorText(q), want);
      if (q) {
        EXPECT_EQ(q->route, MainPathRoute::SymbolTable);
      }
      if (q) {
        EXPECT_FALSE(q->module);
      }
    });
    EXPECT_EQ(log, "");
    // Going straight to the symbol table on the original file gives the same result as the
    // stripped copy, so that route does not depend on the record.
    EXPECT_EQ(errorText(getMainPathDwarf(f.path)), want);
  }
}

TEST(RealExecutables, SymbolTableDetails) {
  // main.main of every build is `func main() {` on line 3 of its file.
  for (const auto& f : test::goFixtures()) {
    if (f.name.ends_with("-s.exe")) continue;
    SCOPED_TRACE(f.name);
    // The -s.exe builds are skipped above because they have no COFF symbols to find the table by.
    auto t = getTable(f.path);
    ASSERT_TRUE(t) << t.error().text();
    const LineTable& lines = t->lines();
    EXPECT_EQ(lines.version(), LineTable::Version::V118);
    auto i = lines.findFunc("main.main");
    ASSERT_TRUE(i);
    auto pos = lines.pcToLine(lines.entry(*i));
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->func, *i);
    EXPECT_TRUE(pos->file.ends_with("/main.go")) << pos->file;
    EXPECT_EQ(pos->line, 3);
    // Entries rise strictly, and each entry maps back to its own function.
    auto funcs = lines.funcs();
    EXPECT_EQ(funcs.size(), lines.size());
    // A lower bound for a real Go executable; it catches a parse that stops early but still
    // succeeds.
    EXPECT_GT(funcs.size(), 900u);
    // Entries must rise strictly, and pcToLine at each entry must return that same index. A wrong
    // entry width or byte order would break one of the two.
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (k > 0) {
        ASSERT_LT(lines.entry(k - 1), lines.entry(k));
      }
      auto p = lines.pcToLine(lines.entry(k));
      ASSERT_TRUE(p);
      ASSERT_EQ(p->func, k);
    }
  }
  // Big-endian ELF (linux/ppc64) and the text start of each format.
  struct Case {
    const char* name;
    std::uint64_t text;
  };
  const Case cases[] = {{"hello-linux-amd64", 0x401000},     {"hello-linux-386", 0x8049000},
                        {"hello-linux-ppc64", 0x11000},      {"hello-darwin-amd64", 0x1001000},
                        {"hello-darwin-arm64", 0x100001000}, {"hello-windows-amd64.exe", 0x401000},
                        {"hello-windows-386.exe", 0x401000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MappedFile::open(test::goFixture(c.name));
    ASSERT_TRUE(m);
    // The readers are tried in the order ELF, Mach-O, PE, and the first success is kept; if all
    // three fail, t holds the PE reader's error.
    auto t = getTableElf(m->bytes());
    if (!t) t = getTableMachO(m->bytes());
    if (!t) t = getTablePe(m->bytes());
    ASSERT_TRUE(t) << t.error().text();
    EXPECT_EQ(t->textStart, c.text);
    // In these fixtures the table is located without a symbol table, so symtab stays empty.
    EXPECT_TRUE(t->symtab.empty());
  }
}

TEST(RealExecutables, MainModule) {
  struct Case {
    const char* name;
    std::optional<ModuleVersion> want;
  };
  const Case cases[] = {
      {"hello-linux-amd64", ModuleVersion{"example.com/owner/hello", "(devel)"}},
      {"hello-windows-386.exe", ModuleVersion{"example.com/owner/hello", "(devel)"}},
      {"hello-darwin-arm64", ModuleVersion{"example.com/owner/hello", "(devel)"}},
      {"modcache-linux-amd64", ModuleVersion{"example.com/owner/tool", "v1.0.0"}},
      {"gp-linux-amd64", std::nullopt},  // GOPATH mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The module comes from the build-information record; the GOPATH-mode build yields no module
    // at all.
    auto p = getMainPath(test::goFixture(c.name));
    ASSERT_TRUE(p) << p.error().text();
    ASSERT_EQ(p->module.has_value(), c.want.has_value());
    if (p->module) {
      EXPECT_EQ(p->module->path, c.want->path);
      EXPECT_EQ(p->module->version, c.want->version);
    }
  }
}

TEST(Pclntab, MovedTableStillReadsItsBytes) {
  auto t = getTable(test::goFixture("hello-linux-amd64"));
  ASSERT_TRUE(t) << t.error().text();
  // The table is moved twice, and the first Result is overwritten in between, so the line reader
  // must still refer to bytes the Pclntab owns, not to the object it was parsed in.
  Pclntab moved = std::move(*t);
  t = fail("gone");  // the first owner is destroyed
  Pclntab again = std::move(moved);
  auto i = again.lines().findFunc("main.main");
  ASSERT_TRUE(i);
  auto pos = again.lines().pcToLine(again.lines().entry(*i));
  ASSERT_TRUE(pos);
  EXPECT_TRUE(pos->file.ends_with("/cmd/hello/main.go")) << pos->file;
}

// The front end logs the path read from the record, then goes on to the README stage.
TEST(RealExecutables, LorixPrintsThePathLine) {
  std::string gopath = test::tempDir() + "/gopath";
  std::filesystem::create_directories(gopath + "/src/example.com/owner/hello");
  test::writeFile(gopath + "/src/example.com/owner/hello/README.md", test::bytesOf("# hello\n"));
  std::string err = test::tempDir() + "/stderr";
  // Every path is single-quoted for the shell, and LORIX_BIN is a string literal joined at compile
  // time. Stdout is discarded and stderr goes to a file, whose first line must be the import path.
  std::string cmd = "GOPATH='" + gopath + "' '" LORIX_BIN "' '" +
                    test::goFixture("hello-linux-amd64") + "' >/dev/null 2>'" + err + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto bytes = test::readFile(err);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_TRUE(text.starts_with("example.com/owner/hello/cmd/hello\n")) << text;
}

// Real Go programs published on npm, for the pclntab layouts and toolchains that Go 1.19 does
// not produce: Go 1.13 (PE with COFF symbols), 1.15 (1.2 layout), 1.16, 1.20 and 1.26
// (big-endian s390x, no build-information record).
TEST(RealExecutables, NpmPublishedPrograms) {
  for (const auto& f : test::npmFixtures()) {
    SCOPED_TRACE(f.package + "@" + f.version);
    auto info = readBuildInfo(test::readFile(f.path));
    // In the fixture list, "!" means no record is expected, and "-" means a record whose main path
    // is empty.
    if (f.buildInfoPath == "!") {
      EXPECT_FALSE(info);
    } else {
      ASSERT_TRUE(info) << info.error().text();
      EXPECT_EQ(info->mainPath, f.buildInfoPath == "-" ? "" : f.buildInfoPath);
      // getMainPath stays on this route even for an empty path.
      auto p = getMainPath(f.path);
      EXPECT_EQ(errorText(p), "(success: " + info->mainPath + ")");
      if (p) {
        EXPECT_EQ(p->route, MainPathRoute::BuildInformation);
      }
    }
    EXPECT_EQ(errorText(getMainPathDwarf(f.path)), "(success: " + f.symbolPath + ")");
  }
}

TEST(RealExecutables, NpmPclntabLayouts) {
  struct Case {
    const char* file;
    LineTable::Version version;
    unsigned quantum;
    std::size_t mainIndex;
    std::uint64_t mainEntry;
  };
  // The s390x build is the one case with quantum 2; the other layouts here all use quantum 1.
  const Case cases[] = {
      {"esbuild-linux-64-0.8.0.exe", LineTable::Version::V12, 1, 4361, 0x69df20},
      {"esbuild-windows-64-0.0.9.exe", LineTable::Version::V12, 1, 2813, 0x536c70},
      {"esbuild-linux-64-0.12.0.exe", LineTable::Version::V116, 1, 5749, 0x8153e0},
      {"@esbuild_linux-x64-0.20.0.exe", LineTable::Version::V120, 1, 6979, 0x8dc960},
      {"@esbuild_linux-s390x-0.28.2.exe", LineTable::Version::V120, 2, 8200, 0x56e720},
  };
  // Called only for its effect, before the cached files below are opened; its result is not used.
  test::npmFixtures();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto t = getTable(test::npmCache() + "/" + c.file);
    ASSERT_TRUE(t) << t.error().text();
    EXPECT_EQ(t->lines().version(), c.version);
    EXPECT_EQ(t->lines().quantum(), c.quantum);
    EXPECT_EQ(t->lines().findFunc("main.main"), c.mainIndex);
    EXPECT_EQ(t->lines().entry(c.mainIndex), c.mainEntry);
  }
}

}  // namespace
}  // namespace lorix
