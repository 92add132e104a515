/*
 * Cuts the Go text start, legacy symbol table and pclntab out of a parsed image, as views of the
 * file's bytes. ELF and Mach-O find them as named sections through one shared routine. PE finds
 * each table between a start and an end COFF symbol in one section, trying the runtime.-prefixed
 * names before the bare ones. The getTable functions parse raw bytes with one reader and ask that
 * image for its tables, wrapping a parse failure in the format's message.
 */
#include "go_tables.h"

#include <string>

#include "elf_file.h"
#include "executable.h"
#include "macho_file.h"

namespace lorix {
namespace {

// The same steps for ELF and Mach-O; only the names and the texts differ.
struct TableSections {
  const char* text;
  const char* symtab;
  const char* pclntab;
};

// The text and pclntab sections are required and the symbol table is optional; a missing required
// section reports "empty" followed by its name.
Result<GoTables> tablesBySection(const Image& f, const TableSections& n) {
  GoTables t;
  const Section* text = f.section(n.text);
  if (text == nullptr) return fail(std::string("empty ") + n.text);
  t.textStart = text->addr;
  if (const Section* sym = f.section(n.symtab)) {
    // Never read, but a table that lies outside the file makes the file malformed.
    auto b = f.data(*sym);
    if (!b) return fail(std::string("error reading ") + n.symtab, b.error());
    t.symtab = *b;
  }
  const Section* pcln = f.section(n.pclntab);
  if (pcln == nullptr) return fail(std::string("empty ") + n.pclntab);
  auto b = f.data(*pcln);
  if (!b) return fail(std::string("error reading ") + n.pclntab, b.error());
  t.pclntab = *b;
  return t;
}

template <class File>
Result<GoTables> parseAndFind(Bytes file, ExecutableFormat format) {
  auto f = File::parse(file);
  if (!f) return fail(notThisFormat(format), f.error());
  return f->goTables();
}

}  // namespace

Result<GoTables> ElfFile::goTables() const {
  return tablesBySection(*this, {".text", ".gosymtab", ".gopclntab"});
}

Result<GoTables> MachOFile::goTables() const {
  return tablesBySection(*this, {"__text", "__gosymtab", "__gopclntab"});
}

Result<GoTables> getTableElf(Bytes file) {
  return parseAndFind<ElfFile>(file, ExecutableFormat::Elf);
}

Result<GoTables> getTableMachO(Bytes file) {
  return parseAndFind<MachOFile>(file, ExecutableFormat::MachO);
}

Result<GoTables> getTablePe(Bytes file) { return parseAndFind<PeFile>(file, ExecutableFormat::Pe); }

Result<PeSymbol> findPESymbol(const PeFile& f, std::string_view name) {
  auto found = f.findSymbol([&](const PeSymbol& s) { return s.name == name; });
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail("no " + std::string(name) + " symbol found");
  const PeSymbol& s = **found;
  // COFF numbers sections from 1, and zero or negative numbers mark symbols that lie in no
  // section.
  if (s.sectionNumber <= 0) {
    return fail("symbol " + std::string(name) + ": invalid section number " +
                std::to_string(s.sectionNumber));
  }
  if (static_cast<std::size_t>(s.sectionNumber) > f.sections().size()) {
    return fail("symbol " + std::string(name) + ": section number " +
                std::to_string(s.sectionNumber) + " is larger than max " +
                std::to_string(f.sections().size()));
  }
  return s;
}

Result<Bytes> loadPETable(const PeFile& f, std::string_view sname, std::string_view ename) {
  auto start = findPESymbol(f, sname);
  if (!start) return std::unexpected(start.error());
  auto end = findPESymbol(f, ename);
  if (!end) return std::unexpected(end.error());
  // Both symbols' values are used as offsets into one section's bytes, so a table spanning two
  // sections cannot be cut out.
  if (start->sectionNumber != end->sectionNumber) {
    return fail(std::string(sname) + " and " + std::string(ename) +
                " symbols must be in the same section");
  }
  // sectionNumber is 1-based and findPESymbol checked it against the section count, so this index
  // is in range.
  const Section& sect = f.sections()[static_cast<std::size_t>(start->sectionNumber - 1)];
  auto data = f.data(sect);
  if (!data) return std::unexpected(data.error());
  // A malformed file must not be cut short or read past its section.
  if (start->value > end->value) {
    return fail("symbol " + std::string(sname) + " (" + hexNumber(start->value) + ") lies after " +
                std::string(ename) + " (" + hexNumber(end->value) + ")");
  }
  if (end->value > data->size()) {
    return fail("symbol " + std::string(ename) + " (" + hexNumber(end->value) +
                ") lies past the end of section " + std::string(sect.name) + " (" +
                hexNumber(data->size()) + " bytes)");
  }
  // For example, values 0x100 and 0x300 in a section of 0x1000 bytes yield the 0x200 bytes that
  // start 0x100 into it.
  return data->subspan(start->value, end->value - start->value);
}

Result<GoTables> PeFile::goTables() const {
  if (opt_ != OptionalHeader::Pe32 && opt_ != OptionalHeader::Pe32Plus) {
    return fail("pe file format not recognized");
  }
  GoTables t;
  // A missing .text section leaves textStart at 0 rather than failing, unlike the ELF and Mach-O
  // route.
  if (const Section* text = section(".text")) t.textStart = text->addr;
  auto pclntab = loadPETable(*this, "runtime.pclntab", "runtime.epclntab");
  if (!pclntab) {
    // When both names fail, the error reported is that of this unprefixed attempt.
    pclntab = loadPETable(*this, "pclntab", "epclntab");
    if (!pclntab) return fail("(e)pclntab not found", pclntab.error());
  }
  auto symtab = loadPETable(*this, "runtime.symtab", "runtime.esymtab");
  if (!symtab) {
    symtab = loadPETable(*this, "symtab", "esymtab");
    // Unlike the section route, the PE route requires the symbol table.
    if (!symtab) return fail("(e)symtab not found", symtab.error());
  }
  t.pclntab = *pclntab;
  t.symtab = *symtab;
  return t;
}

}  // namespace lorix
