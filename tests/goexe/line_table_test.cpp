// The pclntab reader on hand-made tables of every layout, byte order and pointer size, and on
// malformed ones.
#include "line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

// Where the function records of a table built by test::buildPclntab lie.
struct RecordLayout {
  std::uint64_t functab;
  unsigned width;       // of a functab field
  unsigned entryWidth;  // of a record's entry field
  bool absolute;        // Go 1.2: record offsets count from the table's start

  static RecordLayout of(PcVersion v, const test::ByteVec& b, std::endian order, unsigned ptr) {
    auto word = [&](std::size_t k) {
      test::ByteVec w(b.begin() + 8 + k * ptr, b.begin() + 8 + (k + 1) * ptr);
      if (order == std::endian::big) std::reverse(w.begin(), w.end());
      std::uint64_t value = 0;
      std::memcpy(&value, w.data(), ptr);
      return value;
    };
    switch (v) {
      case PcVersion::V12:
        return {8u + ptr, ptr, ptr, true};
      case PcVersion::V116:
        return {word(6), ptr, ptr, false};
      default:
        return {word(7), 4, 4, false};
    }
  }
  std::uint64_t funcoffAt(std::size_t i) const { return functab + (2 * i + 1) * width; }
  std::uint64_t record(const test::ByteVec& b, std::size_t i) const {
    std::uint64_t off = 0;
    std::memcpy(&off, b.data() + funcoffAt(i), width);  // little-endian tables only
    return absolute ? off : functab + off;
  }
};

void setU32(test::ByteVec& b, std::uint64_t at, std::uint32_t v) {
  std::memcpy(b.data() + at, &v, 4);
}

TEST(LineTable, BrokenRecordsSayWhatIsWrong) {
  for (const auto& l : kLayouts) {
    SCOPED_TRACE(l.name);
    const auto good = test::buildPclntab(l.version, std::endian::little, 8, 1, 0x1000, kFuncs);
    const auto at = RecordLayout::of(l.version, good, std::endian::little, 8);
    {
      SCOPED_TRACE("name offset of function 1 past the table");
      auto b = good;
      setU32(b, at.record(b, 1) + at.entryWidth, 0x7fffffff);
      auto t = LineTable::parse(b, 0x1000);
      ASSERT_TRUE(t) << t.error().text();
      auto n = t->name(1);
      ASSERT_FALSE(n);
      EXPECT_TRUE(n.error().text().starts_with("function 1: name at 0x")) << n.error().text();
      EXPECT_TRUE(n.error().text().ends_with(" is not a NUL-terminated string inside the table"));
      // The others stay readable, and the function list leaves the broken one out.
      auto funcs = t->funcs();
      ASSERT_EQ(funcs.size(), 2u);
      EXPECT_EQ(funcs[0].name, "runtime.main");
      EXPECT_EQ(funcs[1].name, "main.main");
      EXPECT_EQ(t->findFunc("main.main"), 2u);
      auto pos = t->pcToLine(0x1040);  // inside function 1: its pc tables are intact
      ASSERT_TRUE(pos);
      EXPECT_EQ(pos->func, 1u);
      EXPECT_EQ(pos->line, 7);
    }
    {
      SCOPED_TRACE("record of function 1 outside the table");
      auto b = good;
      setU32(b, at.funcoffAt(1), 0x7ffffff0);
      auto t = LineTable::parse(b, 0x1000);
      ASSERT_TRUE(t) << t.error().text();
      auto n = t->name(1);
      ASSERT_FALSE(n);
      EXPECT_EQ(n.error().text(), "function 1: record offset 0x7ffffff0 is outside the table");
      EXPECT_EQ(t->funcs().size(), 2u);
      // The address still falls in function 1, which gives neither file nor line.
      auto pos = t->pcToLine(0x1040);
      ASSERT_TRUE(pos);
      EXPECT_EQ(pos->func, 1u);
      EXPECT_EQ(pos->file, "");
      EXPECT_EQ(pos->line, -1);
    }
    {
      SCOPED_TRACE("file table of main.main outside the table");
      auto b = good;
      setU32(b, at.record(b, 2) + at.entryWidth + 16, 0x7fffffff);
      auto t = LineTable::parse(b, 0x1000);
      ASSERT_TRUE(t) << t.error().text();
      auto pos = t->pcToLine(0x1060);
      ASSERT_TRUE(pos);
      EXPECT_EQ(pos->file, "");
      EXPECT_EQ(pos->line, 12);
    }
    EXPECT_EQ(LineTable::parse(good, 0x1000)->name(3).error().text(),
              "function 3 is past the last of 3");
  }
}

TEST(LineTable, AnyBrokenByteStaysInsideTheTable) {
  // Corrupt every byte past the header in turn. Whatever the reader makes of it, a name is a
  // NUL-terminated string inside the table, the function list holds exactly the functions
  // whose names read, and an address maps to a function of the table.
  for (const auto& l : kLayouts) {
    SCOPED_TRACE(l.name);
    auto good = test::buildPclntab(l.version, std::endian::little, 8, 1, 0x1000, kFuncs);
    for (std::size_t at = 8; at < good.size(); ++at) {
      for (std::uint8_t v : {std::uint8_t{0xff}, std::uint8_t{0x80}}) {
        auto b = good;
        b[at] = v;
        auto t = LineTable::parse(b, 0x1000);
        if (!t) continue;
        std::size_t named = 0;
        for (std::size_t i = 0; i < t->size(); ++i) {
          auto n = t->name(i);
          if (!n) continue;
          ++named;
          const auto* p = reinterpret_cast<const std::uint8_t*>(n->data());
          ASSERT_TRUE(p >= b.data() && p + n->size() < b.data() + b.size()) << "byte " << at;
          ASSERT_EQ(p[n->size()], 0) << "byte " << at;
        }
        ASSERT_EQ(t->funcs().size(), named) << "byte " << at;
        for (std::uint64_t pc : {0x1000u, 0x1060u, 0x10dfu}) {
          if (auto pos = t->pcToLine(pc)) {
            ASSERT_LT(pos->func, t->size()) << "byte " << at;
          }
        }
      }
    }
  }
}

TEST(LineTable, CutTablesFailOrStayInside) {
  // A table cut to n bytes parses exactly when its function table fits; then each record
  // reads exactly when its fields fit, and what reads is what the whole table says.
  const auto good = test::buildPclntab(PcVersion::V116, std::endian::big, 4, 4, 0x1000, kFuncs);
  const auto at = RecordLayout::of(PcVersion::V116, good, std::endian::big, 4);
  const std::uint64_t fits = at.functab + (2 * kFuncs.size() + 1) * 4;
  auto record = [&](std::size_t i) {
    std::uint32_t off = 0;
    for (int k = 0; k < 4; ++k) off = off << 8 | good[at.funcoffAt(i) + k];
    return at.functab + off;
  };
  for (std::size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE(n);
    // A copy of exactly n bytes, so the sanitizer sees any read past it.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    auto t = LineTable::parse(cut, 0x1000);
    ASSERT_EQ(t.has_value(), n >= fits);
    if (!t) continue;
    for (std::size_t i = 0; i < kFuncs.size(); ++i) {
      auto name = t->name(i);
      ASSERT_EQ(name.has_value(), record(i) + 4 + 4 <= n) << i;
      if (name) {
        EXPECT_EQ(*name, kFuncs[i].name);
      }
    }
    auto pos = t->pcToLine(0x1060);  // main.main: pcfile at +16, pcln at +20, cu at +28
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->func, 2u);
    EXPECT_EQ(pos->file, record(2) + 4 + 32 <= n ? kFuncs[2].file : "");
    EXPECT_EQ(pos->line, record(2) + 4 + 24 <= n ? 12 : -1);
  }
}

}  // namespace
}  // namespace lorix
