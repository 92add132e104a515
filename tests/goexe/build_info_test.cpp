// The build-information reader on hand-made records in each format and layout.
#include "build_info.h"

#include <gtest/gtest.h>

#include "tests/goexe/builders.h"

namespace lorix {
namespace {

using test::bytesOf;
using test::ByteVec;

// Sixteen bytes that framed() puts before the module text; moduleText drops sixteen bytes at each
// end without comparing them, as the "markers are not compared" case expects.
const std::string kStart("\x30\x77\xaf\x0c\x92\x74\x08\x02\x41\xe1\xc1\x07\xe6\xd6\x18\xe6", 16);
// Sixteen bytes that framed() puts after the module text, so framed text is always the text plus
// 32 bytes.
const std::string kEnd("\xf9\x32\x43\x31\x86\x18\x20\x72\x00\x82\x42\x10\x41\x16\xd8\xf2", 16);
// Three tab-separated lines, each ending in a newline: the path line gives mainPath, the mod line
// gives mainModule with version "(devel)" and an empty checksum field, and neither reader uses the
// build line. The 95 bytes framed make 127, so the record's length prefix is a single uvarint
// byte.
const std::string kModText =
    "path\texample.com/owner/hello/cmd/hello\nmod\texample.com/owner/hello\t(devel)\t\n"
    "build\t-compiler=gc\n";

std::string framed(const std::string& text) { return kStart + text + kEnd; }

// Writes the 16-byte record header: the 14-byte magic, then the pointer size at offset 14 and the
// flags byte at offset 15, the two bytes the "pointer size 3" case overwrites. These tests pass
// flags 2 for inline strings and, in the pointer layout, 1 for big-endian or 0 for little-endian.
void header(test::Writer& w, unsigned ptrsize, std::uint8_t flags) {
  w.str(std::string("\xff Go buildinf:", 14));
  w.u8(ptrsize), w.u8(flags);
}

// Builds a record whose strings follow the header inline: 8-byte pointers and flags 2, zero
// padding up to offset 32, then version and module, each as a uvarint length followed by raw
// bytes. For "go1.19.8" the byte at 32 is 0x08 and the version fills offsets 33 to 40; the
// "version past the data" case raises that byte to 0x7f.
ByteVec inlineRecord(const std::string& version, const std::string& mod) {
  test::Writer w;
  header(w, 8, 2);
  w.pad(32);
  test::uvarint(w, version.size());
  w.str(version);
  test::uvarint(w, mod.size());
  w.str(mod);
  return w.b;
}

// Puts a record in an ELF file as .go.buildinfo at 0x500000 with flags 3 (writable, allocated),
// beside an executable .text with flags 6; the file is 64-bit little-endian unless the caller says
// otherwise.
ByteVec elfWith(const ByteVec& buildinfo, bool is64 = true, bool big = false) {
  return test::buildElf(
      {is64,
       big,
       {{".text", 0x401000, bytesOf("code"), 1, 6}, {".go.buildinfo", 0x500000, buildinfo, 1, 3}}});
}

// The same record, declaring 8-byte pointers and flags 2 in every case, is expected to read alike
// in ELF of either class and byte order, in Mach-O and in PE, so inline strings do not follow the
// container's word size or byte order.
TEST(ReadBuildInfo, InlineStringsInEachFormat) {
  ByteVec rec = inlineRecord("go1.19.8", framed(kModText));
  struct Case {
    const char* name;
    ByteVec file;
  };
  // The second Mach-O case holds the record in an ordinary __data section of a read-write segment
  // rather than in __go_buildinfo, and the PE case holds it in a writable .data section
  // (0xc0000040); both are expected to be found.
  const Case cases[] = {
      {"ELF", elfWith(rec)},
      {"ELF big-endian 32-bit", elfWith(rec, false, true)},
      {"Mach-O", test::buildMachO(
                     {true,
                      false,
                      {{"__PAGEZERO", 0, 0, {}},
                       {"__DATA", 0x1100000, 3, {{"__go_buildinfo", "__DATA", 0x1100000, rec}}}}})},
      {"Mach-O read-write segment",
       test::buildMachO(
           {true, false, {{"__DATA", 0x1100000, 3, {{"__data", "__DATA", 0x1100000, rec}}}}})},
      {"PE",
       test::buildPe({true,
                      std::nullopt,
                      true,
                      0x400000,
                      {{".text", 0x1000, bytesOf("code")}, {".data", 0x2000, rec, 0xc0000040}},
                      {},
                      false})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto info = readBuildInfo(c.file);
    ASSERT_TRUE(info) << info.error().text();
    EXPECT_EQ(info->version, "go1.19.8");
    EXPECT_EQ(info->mainPath, "example.com/owner/hello/cmd/hello");
  }
}

// The record of Go 1.13 to 1.17: pointers to Go string headers elsewhere in the file.
TEST(ReadBuildInfo, PointerLayout) {
  // Pointer size and byte order also set the ELF class and encoding, so every combination of the
  // pointer layout is read.
  for (unsigned ptr : {4u, 8u}) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::to_string(ptr) + (big ? " big" : " little"));
      // Address of .rodata; the record's pointers and the string headers inside .rodata are
      // absolute addresses into this section.
      const std::uint64_t rodata = 0x600000;
      std::string mod = framed(kModText);
      test::Writer strings(big ? std::endian::big : std::endian::little);
      // Headers at rodata+0 (version) and rodata+16 (module), bytes from rodata+32.
      strings.word(rodata + 32, ptr), strings.word(7, ptr);
      // Padding to the absolute offset 16 keeps the module header at rodata+16 whether the version
      // header took 8 or 16 bytes.
      strings.pad(16);
      strings.word(rodata + 39, ptr), strings.word(mod.size(), ptr);
      // The string bytes begin at rodata+32, where the version header points.
      strings.pad(32);
      strings.str("go1.15.5");
      // Dropping the final '5' puts the module bytes at rodata+39, right after seven version
      // bytes; the expected version "go1.15." shows the reader takes the length from the string
      // header and needs no terminator.
      strings.b.pop_back();  // "go1.15." and then the module bytes: lengths decide
      strings.str(mod);
      test::Writer rec(big ? std::endian::big : std::endian::little);
      // Flags bit 0 marks a big-endian record; bit 1 stays clear, so the words after the header
      // are read as pointers.
      header(rec, ptr, big ? 1 : 0);
      // The two pointers come straight after the 16-byte header: the version string header first,
      // then the module one.
      rec.word(rodata, ptr), rec.word(rodata + 16, ptr);
      rec.pad(32);
      auto file = test::buildElf({ptr == 8,
                                  big,
                                  {{".text", 0x401000, bytesOf("code"), 1, 6},
                                   {".rodata", rodata, strings.b},
                                   {".go.buildinfo", 0x500000, rec.b, 1, 3}}});
      auto info = readBuildInfo(file);
      ASSERT_TRUE(info) << info.error().text();
      EXPECT_EQ(info->version, "go1.15.");
      EXPECT_EQ(info->mainPath, "example.com/owner/hello/cmd/hello");
    }
  }
}

TEST(ReadBuildInfo, ModuleStringWithoutFileBytesIsEmpty) {
  // A GOPATH build of Go 1.13: the module string header lies in the zero-filled tail of .data.
  test::Writer data;
  // Pointer layout with 8-byte little-endian pointers; .data is mapped at 0x402000, the image base
  // 0x400000 plus the section's VA 0x2000.
  header(data, 8, 0);
  // The version header lies at .data+64. The module header is at .data+0x10000, beyond the raw
  // bytes but inside the 0x20000-byte virtual size, so it reads as pointer 0 and length 0 and
  // mainPath comes out empty.
  data.u64(0x402000 + 64), data.u64(0x402000 + 0x10000);
  data.pad(64);
  // Version header: a pointer to .data+80 and a length of 8, which covers "go1.13.8".
  data.u64(0x402000 + 80), data.u64(8);
  data.str("go1.13.8");
  test::PeSec sec(".data", 0x2000, data.b, 0xc0000040);
  // A virtual size larger than the raw data describes a zero-filled tail in memory, which is what
  // makes the module header's address valid.
  sec.virtualSize = 0x20000;
  auto file = test::buildPe(
      {true, std::nullopt, true, 0x400000, {{".text", 0x1000, bytesOf("code")}, sec}, {}, false});
  auto info = readBuildInfo(file);
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->version, "go1.13.8");
  EXPECT_EQ(info->mainPath, "");
}

TEST(ReadBuildInfo, Search) {
  ByteVec rec = inlineRecord("go1.20", framed(kModText));
  // A copy of the record eight bytes into the section, never on a 16-byte boundary, so the search
  // passes over it.
  ByteVec unaligned(8, 0);
  unaligned.insert(unaligned.end(), rec.begin(), rec.end());  // skipped: not 16-byte aligned
  ByteVec later(16, 0);
  later.insert(later.end(), unaligned.begin(), unaligned.end());
  // Cutting at 48 bytes keeps the first 24 bytes of the unaligned copy at offset 24, its whole
  // 16-byte header included. The full record follows at 48, a multiple of 16, and is the one
  // expected to be read. buildElf starts each section at a 16-byte-aligned file offset, so
  // alignment within the section matches alignment in the file.
  later.resize(48, 0);
  later.insert(later.end(), rec.begin(), rec.end());
  auto info = readBuildInfo(elfWith(later));
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->version, "go1.20");

  struct Case {
    const char* name;
    ByteVec file;
    std::string want;
  };
  // 31 bytes: the magic is present, but the data ends before offset 32, where inline strings
  // start; the expected answer matches the no-record case.
  ByteVec shortRec(rec.begin(), rec.begin() + 31);
  ByteVec badPtr = rec;
  // Pointer size 3 with flags 0 selects the pointer layout, which accepts only pointer sizes 4 and
  // 8.
  badPtr[14] = 3, badPtr[15] = 0;
  ByteVec longVersion = rec;
  // Byte 32 is the version's uvarint length; 0x7f asks for 127 bytes, and the expected error names
  // the section's address.
  longVersion[32] = 0x7f;
  // For a file that matches no format, the expected message names the missing MZ header. An empty
  // version, an unaligned record and a cut-short record are all expected to read as "not a Go
  // executable".
  const Case cases[] = {
      {"text file", bytesOf("hello\n"), "not an executable of a known format: no MZ header"},
      {"no record", elfWith(bytesOf("nothing to see here, nothing at all")), "not a Go executable"},
      {"only unaligned", elfWith(unaligned), "not a Go executable"},
      {"record cut short", elfWith(shortRec), "not a Go executable"},
      {"empty version", elfWith(inlineRecord("", framed(kModText))), "not a Go executable"},
      {"pointer size 3", elfWith(badPtr), "build information has a bad pointer size 3"},
      {"version past the data", elfWith(longVersion),
       "build information strings run past the data at 0x500000"},
      {"no data section",
       test::buildElf({true, false, {{".text", 0x401000, bytesOf("code"), 1, 6}}}),
       "no data section for build information"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = readBuildInfo(c.file);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.want);
  }
}

// The cases expect an empty path for input of 32 bytes or fewer, or for text that does not end in
// a newline before the end marker; otherwise mainPackagePath returns, bytes unchanged, the rest of
// the first line that starts with "path\t".
TEST(ModuleText, ShapeAndPathLine) {
  struct Case {
    const char* name;
    std::string framed;
    std::string want;
  };
  const Case cases[] = {
      {"framed", framed(kModText), "example.com/owner/hello/cmd/hello"},
      {"empty", "", ""},
      {"too short", std::string(32, '\n'), ""},
      {"no newline before the end marker", kStart + "path\tx" + kEnd, ""},
      {"markers are not compared", std::string(16, 'a') + "path\tx\n" + std::string(16, 'b'), "x"},
      {"first path line wins", framed("mod\tm\t(devel)\t\npath\tfirst\npath\tsecond\n"), "first"},
      {"no path line", framed("mod\tm\t(devel)\t\n"), ""},
      {"path with control characters kept raw", framed("path\ta\x1b[1mb\n"), "a\x1b[1mb"},
      {"command-line-arguments", framed("path\tcommand-line-arguments\nbuild\t-compiler=gc\n"),
       "command-line-arguments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mainPackagePath(moduleText(c.framed)), c.want);
  }
  // A path line without its closing newline does not count.
  EXPECT_EQ(mainPackagePath("path\tno newline"), "");
}

// mainModule takes the first line that starts exactly "mod\t" and splits it at tabs into path and
// version. The checksum field and dep lines are ignored, and a final line with no newline is not
// read. In these cases builtFromCheckout holds for "(devel)" and for a missing version.
TEST(ModuleText, MainModuleLine) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<ModuleVersion> want;
    bool checkout;
  };
  const Case cases[] = {
      {"local build", kModText, ModuleVersion{"example.com/owner/hello", "(devel)"}, true},
      {"release with checksum", "path\tm/cmd/x\nmod\tm\tv1.4.2\th1:abc=\n",
       ModuleVersion{"m", "v1.4.2"}, false},
      {"no checksum field", "mod\tm\tv1.0.0\n", ModuleVersion{"m", "v1.0.0"}, false},
      {"no version field", "mod\tm\n", ModuleVersion{"m", ""}, true},
      {"first mod line wins, dep lines do not count",
       "dep\td\tv0.1.0\nmod\tfirst\tv1\t\nmod\tsecond\tv2\t\n", ModuleVersion{"first", "v1"},
       false},
      {"GOPATH mode: no mod line", "path\texample.com/owner/gp\nbuild\t-compiler=gc\n",
       std::nullopt, false},
      {"unfinished last line", "path\tx\nmod\tm\tv1.0.0", std::nullopt, false},
      {"modx is another keyword", "modx\tm\tv1\n", std::nullopt, false},
      // Outside bytes are kept as they are; the front end escapes what it shows.
      {"control characters and invalid UTF-8", "mod\te\x1b[2J\xff\xfe\tv1\x07\n",
       ModuleVersion{"e\x1b[2J\xff\xfe", "v1\x07"}, false},
      {"dots and a leading slash", "mod\t/../../etc\t..\n", ModuleVersion{"/../../etc", ".."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = mainModule(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->path, c.want->path);
      EXPECT_EQ(got->version, c.want->version);
      EXPECT_EQ(got->builtFromCheckout(), c.checkout);
    }
  }
}

TEST(ReadBuildInfo, MainModuleFromTheRecord) {
  // A 1 MiB module path: its length needs a three-byte uvarint in the record, since it lies
  // between 2^14 and 2^21.
  const std::string huge(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string mod;
    std::optional<ModuleVersion> want;
  };
  const Case cases[] = {
      {"devel", kModText, ModuleVersion{"example.com/owner/hello", "(devel)"}},
      {"no module information", "", std::nullopt},
      {"a megabyte of module path", "path\tp\nmod\t" + huge + "\tv1.2.3\t\n",
       ModuleVersion{huge, "v1.2.3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty module string is passed unframed, so the record has zero-length module text; the
    // read is expected to succeed with no main module.
    auto info = readBuildInfo(elfWith(inlineRecord("go1.20", c.mod.empty() ? "" : framed(c.mod))));
    ASSERT_TRUE(info) << info.error().text();
    ASSERT_EQ(info->mainModule.has_value(), c.want.has_value());
    if (info->mainModule) {
      EXPECT_EQ(info->mainModule->path, c.want->path);
      EXPECT_EQ(info->mainModule->version, c.want->version);
    }
  }
}

TEST(ReadBuildInfo, BrokenRecordSectionIsAnError) {
  // The section that should hold the record lies past the end of the file: an error that says
  // so, not the same answer as a file without the section.
  ByteVec rec = inlineRecord("go1.20", framed(kModText));
  auto layout = test::ElfLayout{
      true,
      false,
      {{".text", 0x401000, bytesOf("code"), 1, 6}, {".go.buildinfo", 0x500000, rec, 1, 3}}};
  // Moves the offset in the .go.buildinfo section header to 0x100000, far past the end of the
  // small file, while the section's bytes stay where buildElf wrote them.
  layout.sections[1].offset = 0x100000;
  auto r = readBuildInfo(test::buildElf(layout));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with(
      "error reading the build-information area: section .go.buildinfo at 0x100000 of size 0x"))
      << r.error().text();
}

}  // namespace
}  // namespace lorix
