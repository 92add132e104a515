// The pclntab reader on hand-made tables of every layout, byte order and pointer size, and on
// malformed ones.
#include "line_table.h"

#include <gtest/gtest.h>

#include "tests/goexe/builders.h"

namespace lorix {
namespace {

using test::PcVersion;

const std::vector<test::PcFunc> kFuncs = {
    {"runtime.main", 0x0, 0x40, "/usr/lib/go/src/runtime/proc.go", 250},
    {"main.helper", 0x40, 0x20, "/home/u/go/src/example.com/p/util.go", 7},
    {"main.main", 0x60, 0x80, "/home/u/go/src/example.com/p/main.go", 12},
};

struct Layout {
  const char* name;
  PcVersion version;
  LineTable::Version want;
};
const Layout kLayouts[] = {{"1.2", PcVersion::V12, LineTable::Version::V12},
                           {"1.16", PcVersion::V116, LineTable::Version::V116},
                           {"1.18", PcVersion::V118, LineTable::Version::V118},
                           {"1.20", PcVersion::V120, LineTable::Version::V120}};

TEST(LineTable, EveryLayoutOrderAndPointerSize) {
  const std::uint64_t text = 0x401000;
  for (const auto& l : kLayouts) {
    for (auto order : {std::endian::little, std::endian::big}) {
      for (unsigned ptr : {4u, 8u}) {
        SCOPED_TRACE(std::string(l.name) + (order == std::endian::big ? " big" : " little") +
                     " ptr " + std::to_string(ptr));
        auto bytes = test::buildPclntab(l.version, order, ptr, 4, text, kFuncs);
        auto t = LineTable::parse(bytes, text);
        ASSERT_TRUE(t) << t.error().text();
        EXPECT_EQ(t->version(), l.want);
        EXPECT_EQ(t->ptrSize(), ptr);
        EXPECT_EQ(t->quantum(), 4u);
        auto funcs = t->funcs();
        ASSERT_EQ(funcs.size(), kFuncs.size());
        for (std::size_t i = 0; i < kFuncs.size(); ++i) {
          EXPECT_EQ(funcs[i].name, kFuncs[i].name);
          EXPECT_EQ(funcs[i].entry, text + kFuncs[i].offset);
          // Every address of a function maps back to it, its file and line.
          for (std::uint64_t pc :
               {text + kFuncs[i].offset, text + kFuncs[i].offset + kFuncs[i].size - 1}) {
            auto pos = t->pcToLine(pc);
            ASSERT_TRUE(pos);
            EXPECT_EQ(pos->func, i);
            EXPECT_EQ(pos->file, kFuncs[i].file);
            EXPECT_EQ(pos->line, kFuncs[i].line);
          }
        }
        EXPECT_EQ(t->findFunc("main.main"), 2u);
        EXPECT_EQ(t->findFunc("main"), std::nullopt);
        EXPECT_EQ(t->end(), text + 0xe0);
        EXPECT_FALSE(t->pcToLine(text - 1));
        EXPECT_FALSE(t->pcToLine(text + 0xe0));
      }
    }
  }
}

TEST(LineTable, EntriesFollowTheGivenTextStart) {
  // Go 1.18+ tables store offsets; the header's own text start is not used.
  auto bytes = test::buildPclntab(PcVersion::V120, std::endian::little, 8, 1, 0, kFuncs);
  auto t = LineTable::parse(bytes, 0x11000);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->entry(2), 0x11060u);
  auto pos = t->pcToLine(0x11060);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->file, kFuncs[2].file);
}

TEST(LineTable, MalformedHeaders) {
  auto good = test::buildPclntab(PcVersion::V118, std::endian::little, 8, 1, 0x401000, kFuncs);
  auto with = [&](std::size_t at, std::uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* name;
    test::ByteVec bytes;
    std::string want;
  };
  const Case cases[] = {
      {"empty", {}, "pclntab too short (0 bytes)"},
      {"Go 1.1 magic", with(0, 0xfd), "unknown pclntab magic 0xfffffffd"},
      {"text", test::bytesOf("not a table at all"), "unknown pclntab magic 0x20746f6e"},
      {"non-zero pad", with(4, 1), "bad pclntab header (quantum 1, pointer size 8)"},
      {"quantum 3", with(6, 3), "bad pclntab header (quantum 3, pointer size 8)"},
      {"pointer size 2", with(7, 2), "bad pclntab header (quantum 1, pointer size 2)"},
      {"header cut", test::ByteVec(good.begin(), good.begin() + 40), "pclntab header truncated"},
      {"huge nfunc", with(15, 0x10),
       "pclntab function table with 1152921504606846979 functions runs past the end of the table"},
      {"sub-table past the end", with(8 + 3 * 8 + 5, 0x10),
       "pclntab sub-table offset 0x100000000048 out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = LineTable::parse(c.bytes, 0x401000);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().text(), c.want);
  }
}

TEST(LineTable, BrokenRecordsYieldNothingButDoNotFail) {
  // Corrupt every byte past the header in turn: reads stay inside the table and never crash.
  for (const auto& l : kLayouts) {
    SCOPED_TRACE(l.name);
    auto good = test::buildPclntab(l.version, std::endian::little, 8, 1, 0x1000, kFuncs);
    for (std::size_t at = 8; at < good.size(); ++at) {
      for (std::uint8_t v : {std::uint8_t{0xff}, std::uint8_t{0x80}}) {
        auto b = good;
        b[at] = v;
        auto t = LineTable::parse(b, 0x1000);
        if (!t) continue;
        (void)t->funcs();
        for (std::uint64_t pc : {0x1000u, 0x1060u, 0x10dfu}) (void)t->pcToLine(pc);
      }
    }
  }
}

TEST(LineTable, CutTablesFailOrStayInside) {
  auto good = test::buildPclntab(PcVersion::V116, std::endian::big, 4, 4, 0x1000, kFuncs);
  for (std::size_t n = 0; n < good.size(); ++n) {
    // A copy of exactly n bytes, so the sanitizer sees any read past it.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    auto t = LineTable::parse(cut, 0x1000);
    if (!t) continue;
    (void)t->funcs();
    (void)t->pcToLine(0x1060);
  }
}

}  // namespace
}  // namespace lorix
