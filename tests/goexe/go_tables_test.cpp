// Cutting the Go tables out of ELF, Mach-O and PE files, and the errors of each step.
#include "go_tables.h"

#include <gtest/gtest.h>

#include "elf_file.h"
#include "macho_file.h"
#include "pe_file.h"
#include "tests/goexe/builders.h"

namespace lorix {
namespace {

using test::bytesOf;
using test::ByteVec;

// The tables are views of the file; compare their bytes.
ByteVec bytesOfView(Bytes b) { return ByteVec(b.begin(), b.end()); }

// Turns a result into one string, its error text or "(success)", so failing and succeeding cases
// can share a table of expected prefixes.
template <class T>
std::string errorText(const Result<T>& r) {
  return r ? "(success)" : r.error().text();
}

// 13 bytes; goPe's .rdata is 4 filler bytes plus these, 17 (0x11) bytes in all.
const ByteVec kPclntab = bytesOf("pclntab bytes");
const ByteVec kText = bytesOf("code");

// A 64-bit little-endian file with .text at 0x401000, an empty .gosymtab and a .gopclntab; the
// tests edit it case by case.
test::ElfLayout goElf() {
  return {true,
          false,
          {{".text", 0x401000, kText, 1, 6},
           {".gosymtab", 0x402000, {}},
           {".gopclntab", 0x403000, kPclntab}}};
}

TEST(GetTableElf, ReadsTheThreeTables) {
  for (bool is64 : {true, false}) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::string(is64 ? "64" : "32") + (big ? " big" : " little"));
      auto layout = goElf();
      layout.is64 = is64;
      layout.big = big;
      // A non-empty .gosymtab, so the legacy table's bytes are checked and not only its absence.
      layout.sections[1].data = bytesOf("legacy");
      auto file = test::buildElf(layout);  // the tables are views of it
      auto t = getTableElf(file);
      ASSERT_TRUE(t) << t.error().text();
      EXPECT_EQ(t->textStart, 0x401000u);
      EXPECT_EQ(bytesOfView(t->symtab), bytesOf("legacy"));
      EXPECT_EQ(bytesOfView(t->pclntab), kPclntab);
    }
  }
}

// Each case edits the layout, and the result is matched by prefix because several messages end
// with the file size.
TEST(GetTableElf, Errors) {
  struct Case {
    const char* name;
    std::function<void(test::ElfLayout&)> edit;
    std::string want;
  };
  // A missing .gosymtab reads as an empty legacy table, while a missing .text or .gopclntab is
  // reported as empty by name. A NOBITS (type 8) .gopclntab is expected to read as empty even with
  // an offset far past the file.
  const Case cases[] = {
      {"no .gosymtab is an empty legacy table",
       [](auto& s) { s.sections.erase(s.sections.begin() + 1); }, "(success)"},
      {"no .text", [](auto& s) { s.sections[0].name = ".txt"; }, "empty .text"},
      {"no .gopclntab", [](auto& s) { s.sections[2].name = ".data"; }, "empty .gopclntab"},
      {".gosymtab past the end", [](auto& s) { s.sections[1].offset = 0x10000; },
       "error reading .gosymtab: section .gosymtab at 0x10000 of size 0x0 runs past the end of the "
       "file (0x"},
      {".gopclntab past the end", [](auto& s) { s.sections[2].size = 0xffffffffffffffff; },
       "error reading .gopclntab: section .gopclntab at 0x"},
      {"NOBITS .gopclntab reads as empty",
       [](auto& s) { s.sections[2].type = 8, s.sections[2].offset = 0xfffffff; }, "(success)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = goElf();
    c.edit(layout);
    EXPECT_TRUE(errorText(getTableElf(test::buildElf(layout))).starts_with(c.want))
        << errorText(getTableElf(test::buildElf(layout)));
  }
}

// Each case changes one field of a good file or cuts the file short; every expected message begins
// "file is not an ELF binary".
TEST(GetTableElf, MalformedHeaders) {
  ByteVec good = test::buildElf(goElf());
  auto withByte = [&](std::size_t at, std::uint8_t v) {
    ByteVec b = good;
    b[at] = v;
    return b;
  };
  // Written little-endian, matching goElf's byte order.
  auto withU16 = [&](std::size_t at, std::uint16_t v) {
    ByteVec b = good;
    b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return b;
  };
  struct Case {
    const char* name;
    ByteVec file;
    std::string want;
  };
  // Offsets 58, 60 and 62 are e_shentsize, e_shnum and e_shstrndx in the 64-bit header: 40 is the
  // 32-bit entry size, 0x7fff entries run past the file, and index 9 lies beyond the five
  // sections. Dropping the last 70 bytes cuts into the section header table, which ends the file.
  const Case cases[] = {
      {"text file", bytesOf("#!/bin/sh\necho hello\n"),
       "file is not an ELF binary: bad magic number"},
      {"empty", {}, "file is not an ELF binary: file too short for an ELF header"},
      {"truncated header", ByteVec(good.begin(), good.begin() + 40),
       "file is not an ELF binary: file too short for an ELF header"},
      {"class 3", withByte(4, 3), "file is not an ELF binary: unknown ELF class 3"},
      {"encoding 0", withByte(5, 0), "file is not an ELF binary: unknown ELF data encoding 0"},
      {"version 2", withByte(6, 2), "file is not an ELF binary: unknown ELF version 2"},
      {"section entry size", withU16(58, 40),
       "file is not an ELF binary: bad section header entry size 40"},
      {"too many sections", withU16(60, 0x7fff),
       "file is not an ELF binary: section header table at 0x"},
      {"name table index", withU16(62, 9),
       "file is not an ELF binary: section name table index 9 is out of range"},
      {"cut before the section table", ByteVec(good.begin(), good.end() - 70),
       "file is not an ELF binary: section header table at 0x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(errorText(getTableElf(c.file)).starts_with(c.want))
        << errorText(getTableElf(c.file));
  }
}

TEST(ElfFile, ExtendedSectionNumbering) {
  // e_shnum 0 and e_shstrndx 0xffff: the counts live in section header 0.
  ByteVec b = test::buildElf(goElf());
  // Parsed once only to count the sections: five here, counting the null entry and .shstrtab.
  auto f = ElfFile::parse(b);
  ASSERT_TRUE(f);
  std::uint64_t shoff = 0;
  // Reads e_shoff from offset 40 in host order; the file is little-endian.
  std::memcpy(&shoff, b.data() + 40, 8);
  const std::uint16_t n = static_cast<std::uint16_t>(f->sections().size());
  // Sets e_shnum to 0 and e_shstrndx to 0xffff.
  b[60] = b[61] = 0;
  b[62] = b[63] = 0xff;
  // Only the low byte is set, because entry 0 is all zeros apart from addralign 1 at +48; sh_link
  // gets n-1 = 4, the index of .shstrtab.
  b[shoff + 32] = static_cast<std::uint8_t>(n);      // sh_size of entry 0
  b[shoff + 40] = static_cast<std::uint8_t>(n - 1);  // sh_link of entry 0
  auto g = ElfFile::parse(b);
  ASSERT_TRUE(g) << g.error().text();
  EXPECT_EQ(g->sections().size(), n);
  EXPECT_NE(g->section(".gopclntab"), nullptr);
}

// __PAGEZERO, which has no sections, comes first, so __TEXT is the second load command, at 0x68 in
// the 64-bit file; its sections start at 0x1001000.
test::MachOLayout goMachO() {
  return {true,
          false,
          {{"__PAGEZERO", 0, 0, {}},
           {"__TEXT",
            0x1000000,
            5,
            {{"__text", "__TEXT", 0x1001000, kText},
             {"__gosymtab", "__TEXT", 0x1002000, {}},
             {"__gopclntab", "__TEXT", 0x1003000, kPclntab}}}}};
}

// Covers both word sizes and both byte orders; the text start is expected to be __text's address,
// 0x1001000.
TEST(GetTableMachO, ReadsTheThreeTables) {
  for (bool is64 : {true, false}) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::string(is64 ? "64" : "32") + (big ? " big" : " little"));
      auto layout = goMachO();
      layout.is64 = is64;
      layout.big = big;
      auto file = test::buildMachO(layout);
      auto t = getTableMachO(file);
      ASSERT_TRUE(t) << t.error().text();
      EXPECT_EQ(t->textStart, 0x1001000u);
      // __gosymtab has no bytes, so the legacy table is empty.
      EXPECT_TRUE(t->symtab.empty());
      EXPECT_EQ(bytesOfView(t->pclntab), kPclntab);
    }
  }
}

// Edits go to the sections of the __TEXT segment, the second one in goMachO.
TEST(GetTableMachO, Errors) {
  struct Case {
    const char* name;
    std::function<void(test::MachOLayout&)> edit;
    std::string want;
  };
  // Returns a reference, so edits change the layout in place.
  auto secs = [](test::MachOLayout& s) -> std::vector<test::MachOSec>& {
    return s.segments[1].sections;
  };
  // flags 1 marks a zero-fill section: with offset 0xffffffff it is expected to read as empty
  // rather than fail, unlike the same offset on a normal section.
  const Case cases[] = {
      {"no __gosymtab", [&](auto& s) { secs(s).erase(secs(s).begin() + 1); }, "(success)"},
      {"no __text", [&](auto& s) { secs(s)[0].name = "__txt"; }, "empty __text"},
      {"no __gopclntab", [&](auto& s) { secs(s)[2].name = "__rodata"; }, "empty __gopclntab"},
      {"__gosymtab past the end",
       [&](auto& s) { secs(s)[1].data = {1}, secs(s)[1].offset = 0xfffffff0; },
       "error reading __gosymtab: section __gosymtab at 0xfffffff0 of size 0x1 runs past the end "
       "of the file"},
      {"__gopclntab past the end", [&](auto& s) { secs(s)[2].offset = 0xffffffff; },
       "error reading __gopclntab: section __gopclntab at 0xffffffff"},
      {"zero-fill __gopclntab reads as empty",
       [&](auto& s) { secs(s)[2].flags = 1, secs(s)[2].offset = 0xffffffff; }, "(success)"},
      {"a 16-byte name has no NUL",
       [&](auto& s) {
         secs(s)[0].name = "__text";
         // A 16-character name fills its field with no NUL, shares the prefix "__gopclntab" and
         // comes first; the real table is still expected to be found.
         secs(s).insert(secs(s).begin(), {"__gopclntab_long", "__TEXT", 0, {}});
       },
       "(success)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = goMachO();
    c.edit(layout);
    auto got = errorText(getTableMachO(test::buildMachO(layout)));
    EXPECT_TRUE(got.starts_with(c.want)) << got;
  }
}

// Each case breaks the header of a good file; every expected message begins "file has neither elf
// nor macho format".
TEST(GetTableMachO, MalformedHeaders) {
  ByteVec good = test::buildMachO(goMachO());
  // Writes in host order, matching the little-endian layout.
  auto withU32 = [&](std::size_t at, std::uint32_t v) {
    ByteVec b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  struct Case {
    const char* name;
    ByteVec file;
    std::string want;
  };
  // Offsets 16 and 20 are ncmds and sizeofcmds, and 32+4 is the first command's cmdsize. 32+72+64
  // is nsects of the second command, which sits at 0x68, so 1000 sections no longer fit inside it.
  const Case cases[] = {
      {"text file", bytesOf("hello, world\n"),
       "file has neither elf nor macho format: invalid magic number 0x68656c6c"},
      {"universal file",
       {0xca, 0xfe, 0xba, 0xbe, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "file has neither elf nor macho format: universal file is not a single-architecture Mach-O "
       "file"},
      {"truncated header", ByteVec(good.begin(), good.begin() + 20),
       "file has neither elf nor macho format: file too short for a Mach-O header"},
      {"commands past the end", withU32(20, 0x7fffffff),
       "file has neither elf nor macho format: load commands of size 0x7fffffff run past the end "
       "of the file"},
      {"more commands than fit", withU32(16, 1000000),
       "file has neither elf nor macho format: 1000000 load commands cannot fit in 0x"},
      {"command size 0", withU32(32 + 4, 0),
       "file has neither elf nor macho format: load command 0 at 0x20 has a bad size 0x0"},
      // Found by fuzzing: a segment command too short for its name.
      {"segment command of 8 bytes",
       {0xcf, 0xfa, 0xed, 0xfe, 7, 0, 0, 1, 3, 0, 0, 0, 2,    0, 0, 0, 1, 0, 0, 0,
        8,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x19, 0, 0, 0, 8, 0, 0, 0},
       "file has neither elf nor macho format: load command 0 at 0x20 is too small for a segment"},
      {"too many sections", withU32(32 + 72 + 64, 1000),
       "file has neither elf nor macho format: load command 1 at 0x68 is too small for its segment "
       "and 1000 sections"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = errorText(getTableMachO(c.file));
    EXPECT_TRUE(got.starts_with(c.want)) << got;
  }
}

// A Go PE file: .text, then .rdata holding both tables between their symbols.
test::PeLayout goPe() {
  // Four filler bytes put the pclntab at offset 4 of .rdata, so runtime.pclntab is 4 and
  // runtime.epclntab is 17. symtab and esymtab share offset 2, which gives an empty legacy table.
  // Section numbers count from 1: .text is 1 and .rdata is 2.
  ByteVec rdata = bytesOf("....");
  rdata.insert(rdata.end(), kPclntab.begin(), kPclntab.end());
  return {true,
          std::nullopt,
          true,
          0x400000,
          {{".text", 0x1000, kText}, {".rdata", 0x2000, rdata, 0x40000040}},
          {{"runtime.text", 0, 1},
           {"runtime.pclntab", 4, 2},
           {"runtime.epclntab", static_cast<std::uint32_t>(4 + kPclntab.size()), 2},
           {"runtime.symtab", 2, 2},
           {"runtime.esymtab", 2, 2}},
          true};
}

// Both PE32+ and PE32, each with its own image base.
TEST(GetTablePe, ReadsTheTables) {
  for (bool plus : {true, false}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    auto layout = goPe();
    layout.plus = plus;
    layout.imageBase = plus ? 0x140000000 : 0x400000;
    auto file = test::buildPe(layout);
    auto t = getTablePe(file);
    ASSERT_TRUE(t) << t.error().text();
    // The expected value is the image base plus .text's VA, for example 0x140000000 + 0x1000 for
    // PE32+.
    EXPECT_EQ(t->textStart, (plus ? 0x140000000u : 0x400000u) + 0x1000);  // an address
    EXPECT_EQ(bytesOfView(t->pclntab), kPclntab);
    // symtab and esymtab at the same offset give an empty legacy table.
    EXPECT_TRUE(t->symtab.empty());
  }
}

// In these cases the unprefixed names also serve. A file without an optional header, or with the
// ROM magic 0x107, is not recognized. A broken runtime pair with no unprefixed pair is reported as
// no pclntab symbol found.
TEST(GetTablePe, Errors) {
  struct Case {
    const char* name;
    std::function<void(test::PeLayout&)> edit;
    std::string want;
  };
  // Renames symbol i in place.
  auto rename = [](test::PeLayout& s, std::size_t i, std::string n) {
    s.symbols[i].name = std::move(n);
  };
  const Case cases[] = {
      {"old symbol names, second pair",
       [&](auto& s) {
         // Renames both pairs to their unprefixed names.
         rename(s, 1, "pclntab"), rename(s, 2, "epclntab"), rename(s, 3, "symtab"),
             rename(s, 4, "esymtab");
       },
       "(success)"},
      {"no .text: text start 0", [](auto& s) { s.sections[0].name = ".code"; }, "(success)"},
      {"no optional header", [](auto& s) { s.optionalHeader = false; },
       "pe file format not recognized"},
      {"ROM optional header", [](auto& s) { s.magic = 0x107; }, "pe file format not recognized"},
      {"no COFF symbols", [](auto& s) { s.symbols.clear(); },
       "(e)pclntab not found: no pclntab symbol found"},
      {"stripped: no symbol table", [](auto& s) { s.symbolTable = false; },
       "(e)pclntab not found: no pclntab symbol found"},
      {"first pair broken, no second", [](auto& s) { s.symbols[2].section = 1; },
       "(e)pclntab not found: no pclntab symbol found"},
      {"second pair in two sections",
       [&](auto& s) {
         rename(s, 1, "pclntab"), rename(s, 2, "epclntab"), s.symbols[2].section = 1;
       },
       "(e)pclntab not found: pclntab and epclntab symbols must be in the same section"},
      {"no legacy pair", [&](auto& s) { s.symbols.erase(s.symbols.begin() + 3, s.symbols.end()); },
       "(e)symtab not found: no symtab symbol found"},
      {"legacy pair, section number 0",
       [&](auto& s) { rename(s, 3, "symtab"), rename(s, 4, "esymtab"), s.symbols[3].section = 0; },
       "(e)symtab not found: symbol symtab: invalid section number 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = goPe();
    c.edit(layout);
    auto file = test::buildPe(layout);
    auto t = getTablePe(file);
    // Compared in full, not by prefix.
    EXPECT_EQ(errorText(t), c.want);
    if (t) {
      EXPECT_EQ(bytesOfView(t->pclntab), kPclntab);
      // With .text present, the text start is 0x400000 + 0x1000; renaming it leaves 0.
      EXPECT_EQ(t->textStart, layout.sections[0].name == ".text" ? 0x401000u : 0u);
    }
  }
}

// Each case replaces all of goPe's symbols, so only the listed ones exist. Symbol values are
// offsets within the section; on success, the bytes between the two symbols are compared.
TEST(LoadPETable, SymbolErrors) {
  struct Case {
    const char* name;
    std::vector<test::PeSym> syms;
    std::string want;  // or the bytes, when it succeeds
  };
  // .rdata holds "...." then "pclntab bytes", so offsets 4 to 11 give "pclntab" and 4 to 6 give
  // "pc". The section has 17 (0x11) bytes and the file has 2 sections, hence "max 2". With two end
  // symbols, the first is taken.
  const Case cases[] = {
      {"cut between the symbols",
       {{"runtime.pclntab", 4, 2}, {"runtime.epclntab", 11, 2}},
       "pclntab bytes: pclntab"},
      {"empty table", {{"runtime.pclntab", 4, 2}, {"runtime.epclntab", 4, 2}}, "pclntab bytes: "},
      {"no start symbol", {{"runtime.epclntab", 4, 2}}, "no runtime.pclntab symbol found"},
      {"no end symbol", {{"runtime.pclntab", 4, 2}}, "no runtime.epclntab symbol found"},
      {"section number 0",
       {{"runtime.pclntab", 4, 0}, {"runtime.epclntab", 8, 2}},
       "symbol runtime.pclntab: invalid section number 0"},
      {"absolute symbol",
       {{"runtime.pclntab", 4, 2}, {"runtime.epclntab", 8, -1}},
       "symbol runtime.epclntab: invalid section number -1"},
      {"section number past the table",
       {{"runtime.pclntab", 4, 3}, {"runtime.epclntab", 8, 2}},
       "symbol runtime.pclntab: section number 3 is larger than max 2"},
      {"different sections",
       {{"runtime.pclntab", 4, 2}, {"runtime.epclntab", 8, 1}},
       "runtime.pclntab and runtime.epclntab symbols must be in the same section"},
      {"end before start",
       {{"runtime.pclntab", 8, 2}, {"runtime.epclntab", 4, 2}},
       "symbol runtime.pclntab (0x8) lies after runtime.epclntab (0x4)"},
      {"end past the section",
       {{"runtime.pclntab", 4, 2}, {"runtime.epclntab", 0x1000, 2}},
       "symbol runtime.epclntab (0x1000) lies past the end of section .rdata (0x11 bytes)"},
      {"first symbol of a name counts",
       {{"runtime.pclntab", 4, 2}, {"runtime.epclntab", 6, 2}, {"runtime.epclntab", 8, 2}},
       "pclntab bytes: pc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = goPe();
    layout.symbols = c.syms;
    auto bytes = test::buildPe(layout);
    auto f = PeFile::parse(bytes);
    ASSERT_TRUE(f) << f.error().text();
    auto t = loadPETable(*f, "runtime.pclntab", "runtime.epclntab");
    // A success is printed as text so it can be compared in the same string column as the errors.
    std::string got = t ? "pclntab bytes: " + std::string(t->begin(), t->end()) : t.error().text();
    EXPECT_EQ(got, c.want);
  }
}

TEST(FindPESymbol, SkipsAuxiliaryRecords) {
  // The auxiliary record after "x" reads like a symbol "symtab" in section 0.
  ByteVec aux = bytesOf(std::string("symtab\0\0\0\0\0\0\0\0", 14));
  auto layout = goPe();
  // "x" has one auxiliary record; a reader that did not skip it would meet the fake "symtab"
  // first.
  layout.symbols = {{"x", 0, 1, 1, aux}, {"symtab", 2, 2}};
  auto bytes = test::buildPe(layout);
  auto f = PeFile::parse(bytes);
  ASSERT_TRUE(f) << f.error().text();
  auto s = findPESymbol(*f, "symtab");
  ASSERT_TRUE(s) << s.error().text();
  // The symbol found is the real one, in section 2.
  EXPECT_EQ(s->sectionNumber, 2);
}

TEST(PeFile, LongNamesAndMalformedHeaders) {
  auto layout = goPe();
  // ".zdebug_abbrev" and the next symbol's name are longer than 8 bytes, so both go through the
  // string table.
  layout.sections.push_back({".zdebug_abbrev", 0x3000, bytesOf("dwarf"), 0x42000000});
  layout.symbols.push_back({"a.rather.long.symbol.name", 7, 3});
  ByteVec good = test::buildPe(layout);
  auto f = PeFile::parse(good);
  ASSERT_TRUE(f) << f.error().text();
  EXPECT_NE(f->section(".zdebug_abbrev"), nullptr);
  auto s = findPESymbol(*f, "a.rather.long.symbol.name");
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_EQ(s->value, 7u);

  auto withU32 = [&](std::size_t at, std::uint32_t v) {
    ByteVec b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  struct Case {
    const char* name;
    ByteVec file;
    std::string want;
  };
  // The COFF header follows the 4-byte signature at 0x40. NumberOfSections is at +2,
  // PointerToSymbolTable at +8 and NumberOfSymbols at +12.
  const std::size_t coff = 0x44;
  // The layout has six symbols, goPe's five plus one. Dropping three bytes cuts the string table,
  // which ends the file. An e_lfanew of 0xfffffff0 puts the PE header past the end, and changing
  // the word at 0x40 breaks the signature.
  const Case cases[] = {
      {"text file",
       bytesOf("just some words in a file that is long enough to hold a DOS header...."),
       "file is not a PE binary: no MZ header"},
      {"PE header past the end", withU32(0x3c, 0xfffffff0),
       "file is not a PE binary: PE header at 0xfffffff0 runs past the end of the file"},
      {"bad signature", withU32(0x40, 0x00004550 + 1),
       "file is not a PE binary: invalid PE signature at 0x40"},
      {"symbol table past the end", withU32(coff + 8, 0xfffff000),
       "file is not a PE binary: symbol table at 0xfffff000 with 6 symbols runs past the end of "
       "the file"},
      {"too many symbols", withU32(coff + 12, 0x7fffffff),
       "file is not a PE binary: symbol table at 0x"},
      {"cut string table", ByteVec(good.begin(), good.end() - 3),
       "file is not a PE binary: string table at 0x"},
      {"sections past the end",
       [&] {
         ByteVec b = good;
         b[coff + 2] = 0xff;
         b[coff + 3] = 0xff;
         return b;
       }(),
       "file is not a PE binary: section table of 65535 sections runs past the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = errorText(getTablePe(c.file));
    EXPECT_TRUE(got.starts_with(c.want)) << got;
  }
}

}  // namespace
}  // namespace lorix
