/*
 * Finds a Go executable's main package import path by one of two routes: the build-information
 * record, or main.main's source file in the pclntab. getMainPath tries the record first and falls
 * back to getMainPathDwarf. That route maps the file, builds a SymTable with getTable and passes
 * it to mainPathFromTable, where stripPath turns the source directory into an import path.
 */
#include "cli/dwarf/dwarf.h"

#include <algorithm>

#include "cli/dwarf/buildinfo.h"
#include "cli/dwarf/mapped_file.h"
#include "cli/dwarf/tables.h"
#include "support/caret.h"
#include "support/log.h"

namespace lorix {

Result<SymTable> SymTable::make(std::vector<std::uint8_t> /*symtab*/,
                                std::vector<std::uint8_t> pclntab, std::uint64_t textStart) {
  auto lines = LineTable::parse(pclntab, textStart);
  if (!lines) return std::unexpected(lines.error());
  return SymTable(std::move(pclntab), *lines);
}

Result<std::string> getMainPath(const std::string& file) {
  if (auto mapped = MappedFile::open(file)) {
    if (auto info = readBuildInfo(mapped->bytes())) {
      logLine({caret(info->mainPath)});
      // A record that parses ends the search, even when its path is empty.
      return info->mainPath;
    }
  }
  // Any failure of the record only selects the other route.
  return getMainPathDwarf(file);
}

Result<std::string> getMainPathDwarf(const std::string& file, const PathRules& rules) {
  auto table = getTable(file);
  if (!table) return fail("main path not found", table.error());
  return mainPathFromTable(*table, rules);
}

Result<std::string> mainPathFromTable(const SymTable& table, const PathRules& rules) {
  const LineTable& lines = table.lines();
  auto main = lines.findFunc("main.main");
  if (!main) return fail("main path not found");
  std::uint64_t entry = lines.entry(*main);
  auto pos = lines.pcToLine(entry);
  // Without a file name the directory would be ".", which names no package.
  if (!pos || pos->file.empty()) {
    return fail("main path not found", Error("no source file for main.main at " + hex(entry)));
  }
  // With host rules, /root/go/src/hello/main.go gives directory /root/go/src/hello and then hello.
  return stripPath(rules.dir(pos->file), rules);
}

Result<SymTable> getTable(const std::string& file) {
  auto mapped = MappedFile::open(file);
  if (!mapped) return fail("Error opening file " + caret(file), mapped.error());
  Bytes bytes = mapped->bytes();
  auto tables = getTableElf(bytes);
  // Only the PE reader's error reaches the message.
  if (!tables) tables = getTableMachO(bytes);
  if (!tables) tables = getTablePe(bytes);
  if (!tables) return fail("file format is neither of ELF, Mach-O, or PE", tables.error());
  auto table =
      SymTable::make(std::move(tables->symtab), std::move(tables->pclntab), tables->textStart);
  if (!table) return fail("cannot create symbol table", table.error());
  return table;
}

std::string stripPath(std::string_view path, const PathRules& rules) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!rules.isAbs(p)) return p;
  // Markers are tried in this order, so a path holding both is cut after "/src/"; a relative path
  // only has its separators changed.
  for (std::string_view marker : {"/src/", "/pkg/mod/"}) {
    std::size_t at = p.find(marker);
    if (at != std::string::npos) return p.substr(at + marker.size());
  }
  return p;
}

}  // namespace lorix
