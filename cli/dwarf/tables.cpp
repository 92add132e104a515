/*
 * Extracts the text start address, the legacy symbol table and the pclntab from an executable, and
 * copies each into a GoTables so the result no longer depends on the file's buffer. ELF and Mach-O
 * share one template that looks sections up by name; only the names and the error texts differ. A
 * PE file has no such sections, so each table is cut out of one section between a start and an end
 * COFF symbol. The "runtime."-prefixed symbol names are tried first, then the bare ones. Every
 * failure is wrapped in a message naming what was missing or unreadable.
 */
#include "cli/dwarf/tables.h"

#include <string>

#include "cli/dwarf/elf.h"
#include "cli/dwarf/macho.h"

namespace lorix {
namespace {

// Copying is what lets the tables outlive the parsed file and the buffer it views.
std::vector<std::uint8_t> copy(Bytes b) { return {b.begin(), b.end()}; }

// The same steps for ELF and Mach-O; only the names and the texts differ.
struct Names {
  // Reported when the parser rejects the file; the parser's own error is attached as the cause.
  const char* notFormat;
  const char* text;
  const char* symtab;
  const char* pclntab;
};

// File must offer parse, section(name) returning a pointer with an addr member, and data(section).
// A missing text or pclntab section fails the extraction, while a missing symtab section only
// leaves t.symtab empty.
template <class File>
Result<GoTables> getTableSections(Bytes file, const Names& n) {
  auto f = File::parse(file);
  if (!f) return fail(n.notFormat, f.error());
  GoTables t;
  const auto* text = f->section(n.text);
  if (text == nullptr) return fail(std::string("empty ") + n.text);
  t.textStart = text->addr;
  // An absent symtab section is tolerated, but one that is present and unreadable still fails.
  if (const auto* sym = f->section(n.symtab)) {
    auto b = f->data(*sym);
    if (!b) return fail(std::string("error reading ") + n.symtab, b.error());
    t.symtab = copy(*b);
  }
  const auto* pcln = f->section(n.pclntab);
  if (pcln == nullptr) return fail(std::string("empty ") + n.pclntab);
  auto b = f->data(*pcln);
  if (!b) return fail(std::string("error reading ") + n.pclntab, b.error());
  t.pclntab = copy(*b);
  return t;
}

}  // namespace

Result<GoTables> getTableElf(Bytes file) {
  return getTableSections<ElfFile>(
      file, {"file is not an ELF binary", ".text", ".gosymtab", ".gopclntab"});
}

Result<GoTables> getTableMachO(Bytes file) {
  return getTableSections<MachOFile>(
      file, {"file has neither elf nor macho format", "__text", "__gosymtab", "__gopclntab"});
}

Result<PeSymbol> findPESymbol(const PeFile& f, std::string_view name) {
  // findSymbol scans in file order, so with duplicate names the first one wins. A malformed name
  // on any symbol before the match fails the whole search.
  auto found = f.findSymbol([&](const PeSymbol& s) { return s.name == name; });
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail("no " + std::string(name) + " symbol found");
  const PeSymbol& s = **found;
  // Section numbers are 1-based; zero and negative values mark symbols that lie in no section. A
  // number such as 3 in a file with 2 sections is caught by the next check.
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

Result<std::vector<std::uint8_t>> loadPETable(const PeFile& f, std::string_view sname,
                                              std::string_view ename) {
  auto start = findPESymbol(f, sname);
  if (!start) return std::unexpected(start.error());
  auto end = findPESymbol(f, ename);
  if (!end) return std::unexpected(end.error());
  if (start->sectionNumber != end->sectionNumber) {
    return fail(std::string(sname) + " and " + std::string(ename) +
                " symbols must be in the same section");
  }
  // The index is in range because findPESymbol accepted only 1 through sections().size(); for
  // example, section number 1 selects sections()[0].
  const PeSection& sect = f.sections()[static_cast<std::size_t>(start->sectionNumber - 1)];
  auto data = f.data(sect);
  if (!data) return std::unexpected(data.error());
  // A malformed file must not be cut short or read past its section.
  if (start->value > end->value) {
    return fail("symbol " + std::string(sname) + " (" + hex(start->value) + ") lies after " +
                std::string(ename) + " (" + hex(end->value) + ")");
  }
  // Symbol values are used as offsets into the section's raw data. With start 0x100 and end 0x180
  // in a 0x200-byte section, 0x80 bytes are copied; an end of 0x210 fails. An end equal to the
  // size is allowed and takes the table up to the section's last byte.
  if (end->value > data->size()) {
    return fail("symbol " + std::string(ename) + " (" + hex(end->value) +
                ") lies past the end of section " + std::string(sect.name) + " (" +
                hex(data->size()) + " bytes)");
  }
  return copy(data->subspan(start->value, end->value - start->value));
}

Result<GoTables> getTablePe(Bytes file) {
  auto f = PeFile::parse(file);
  if (!f) return fail("file is not a PE binary", f.error());
  // imageBase() is 0 for other optional-header kinds, so only PE32 and PE32+ go on.
  if (f->optionalHeader() != PeFile::OptionalHeader::Pe32 &&
      f->optionalHeader() != PeFile::OptionalHeader::Pe32Plus) {
    return fail("pe file format not recognized");
  }
  GoTables t;
  // Unlike ELF and Mach-O, a missing .text section leaves textStart at 0 instead of failing. The
  // value is a virtual address: with ImageBase 0x400000 and a section address of 0x1000 it is
  // 0x401000.
  if (const PeSection* text = f->section(".text")) {
    t.textStart = f->imageBase() + text->virtualAddress;
  }
  auto pclntab = loadPETable(*f, "runtime.pclntab", "runtime.epclntab");
  // The bare names are tried only after the prefixed pair fails, and the error reported is the one
  // from the second attempt.
  if (!pclntab) {
    pclntab = loadPETable(*f, "pclntab", "epclntab");
    if (!pclntab) return fail("(e)pclntab not found", pclntab.error());
  }
  // Unlike ELF and Mach-O, a PE file without either pair of symtab symbols fails outright.
  auto symtab = loadPETable(*f, "runtime.symtab", "runtime.esymtab");
  if (!symtab) {
    symtab = loadPETable(*f, "symtab", "esymtab");
    if (!symtab) return fail("(e)symtab not found", symtab.error());
  }
  t.pclntab = std::move(*pclntab);
  t.symtab = std::move(*symtab);
  return t;
}

}  // namespace lorix
