#include "cli/lookup.h"

namespace lorix {
// Placeholder: replaced by the real lookup.
std::vector<std::string> gopath() { return {""}; }
Result<std::string> getExecPath(std::string_view name) {
  return fail(std::string(name) + " not found in any of ");
}
}  // namespace lorix
