/*
 * Finds the import path of a Go executable's main package: first from the build-information
 * record, otherwise from the directory of main.main's source file in the pclntab line table.
 * Pclntab owns the bytes its LineTable views, either an Executable or a byte vector, in
 * heap-allocated Storage so they stay at one address across moves. The entry points open the file
 * and wrap failures in nested Errors.
 */
#include "goexe/main_package.h"

#include <algorithm>
#include <utility>

#include "build_info.h"
#include "executable.h"
#include "pclntab.h"
#include "text/caret.h"

namespace lorix {

using text::caret;

namespace {

Error openingError(const std::string& file, Error cause) {
  return Error("Error opening file " + caret(file), std::move(cause));
}

// The line table of an opened executable, with the errors of getTable.
Result<LineTable> lineTableOf(const Executable& exe) {
  auto tables = exe.goTables();
  if (!tables) return fail("file format is neither of ELF, Mach-O, or PE", tables.error());
  auto lines = LineTable::parse(tables->pclntab, tables->textStart);
  if (!lines) return fail("cannot create symbol table", lines.error());
  return lines;
}

}  // namespace

struct Pclntab::Storage {
  // Exactly one of these is filled, depending on which make overload built the Storage.
  std::optional<Executable> exe;
  std::vector<std::uint8_t> bytes;
};

Pclntab::Pclntab(std::unique_ptr<const Storage> storage, LineTable lines)
    : storage_(std::move(storage)), lines_(std::move(lines)) {}

Pclntab::Pclntab(Pclntab&&) noexcept = default;
Pclntab& Pclntab::operator=(Pclntab&&) noexcept = default;
Pclntab::~Pclntab() = default;

Result<Pclntab> Pclntab::make(Executable exe) {
  auto storage = std::make_unique<Storage>();
  // The executable is moved to its heap home before the line table is parsed, so the table views
  // bytes that will not move again.
  storage->exe.emplace(std::move(exe));
  auto lines = lineTableOf(*storage->exe);
  // lineTableOf has already added the "cannot create symbol table" context, so the error is passed
  // on unchanged.
  if (!lines) return std::unexpected(lines.error());
  return Pclntab(std::move(storage), std::move(*lines));
}

Result<Pclntab> Pclntab::make(std::vector<std::uint8_t> pclntab, std::uint64_t textStart) {
  auto storage = std::make_unique<Storage>();
  storage->bytes = std::move(pclntab);
  auto lines = LineTable::parse(storage->bytes, textStart);
  // The same context is added here that lineTableOf adds, so both overloads fail alike.
  if (!lines) return fail("cannot create symbol table", lines.error());
  return Pclntab(std::move(storage), std::move(*lines));
}

Result<Pclntab> getTable(const std::string& file) {
  auto exe = openExecutable(file);
  if (!exe) return std::unexpected(openingError(file, exe.error()));
  return Pclntab::make(std::move(*exe));
}

// For example, a main.main whose source file is /w/src/example.com/app/main.go gives the directory
// /w/src/example.com/app, which stripPath turns into example.com/app.
Result<std::string> mainPathFromTable(const LineTable& lines, const PathRules& rules) {
  auto main = lines.findFunc("main.main");
  if (!main) return fail("main path not found");
  std::uint64_t entry = lines.entry(*main);
  auto pos = lines.pcToLine(entry);
  // Without a file name the directory would be ".", which names no package.
  if (!pos || pos->file.empty()) {
    return fail("main path not found",
                Error("no source file for main.main at " + hexNumber(entry)));
  }
  return stripPath(rules.dir(pos->file), rules);
}

// Only the build-information route yields a main module; the symbol-table route leaves it empty.
Result<MainPackage> readMainPackage(const Executable& exe, std::optional<Error>* buildInfoError,
                                    const PathRules& rules) {
  auto info = readBuildInfo(exe);
  if (info) {
    return MainPackage{std::move(info->mainPath), std::move(info->mainModule),
                       MainPathRoute::BuildInformation};
  }
  // Any failure of the record only selects the other route, whose error is the one reported.
  if (buildInfoError != nullptr) *buildInfoError = info.error();
  auto lines = lineTableOf(exe);
  if (!lines) return fail("main path not found", lines.error());
  auto path = mainPathFromTable(*lines, rules);
  if (!path) return std::unexpected(path.error());
  return MainPackage{std::move(*path), std::nullopt, MainPathRoute::SymbolTable};
}

Result<MainPackage> getMainPath(const std::string& file, std::optional<Error>* buildInfoError) {
  auto exe = openExecutable(file);
  if (!exe) {
    Error opening = openingError(file, exe.error());
    // When the file cannot be opened, neither route can run, so the caller's build-information
    // error is the opening error too.
    if (buildInfoError != nullptr) *buildInfoError = opening;
    return fail("main path not found", std::move(opening));
  }
  return readMainPackage(*exe, buildInfoError);
}

Result<std::string> getMainPathDwarf(const std::string& file, const PathRules& rules) {
  // The build-information record is not consulted here; the path comes from the line table alone.
  auto exe = openExecutable(file);
  if (!exe) return fail("main path not found", openingError(file, exe.error()));
  auto lines = lineTableOf(*exe);
  if (!lines) return fail("main path not found", lines.error());
  return mainPathFromTable(*lines, rules);
}

std::string stripPath(std::string_view path, const PathRules& rules) {
  std::string p(path);
  // Backslashes become slashes first, so Windows paths are tested for absoluteness and markers in
  // the same form.
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!rules.isAbs(p)) return p;
  // "/src/" is searched across the whole path before "/pkg/mod/", so a path holding both is cut
  // after its first "/src/". For example, /w/pkg/mod/example.com/m/cmd becomes example.com/m/cmd.
  for (std::string_view marker : {"/src/", "/pkg/mod/"}) {
    std::size_t at = p.find(marker);
    if (at != std::string::npos) return p.substr(at + marker.size());
  }
  return p;
}

}  // namespace lorix
