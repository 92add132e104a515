#include "cli/dwarf/dwarf.h"

namespace lorix {

// Placeholder until the executable readers land: every lookup fails honestly.
Result<std::string> getMainPath(const std::string& file) { return getMainPathDwarf(file); }

Result<std::string> getMainPathDwarf(const std::string&) {
  return fail("main path not found", Error("reading Go executables is not implemented yet"));
}

std::string stripPath(std::string_view path, const PathRules&) { return std::string(path); }

}  // namespace lorix
