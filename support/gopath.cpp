/*
 * Splits path lists and works out the GOPATH entries from an injected environment reader, so tests
 * can supply their own variables and path rules.
 */
#include "support/gopath.h"

#include "support/platform.h"

namespace lorix {

std::optional<std::string> systemEnv(const std::string& name) { return platform::getEnv(name); }

// For example, "a::b" split at ':' gives {"a", "", "b"}, and a trailing separator adds a final
// empty piece.
std::vector<std::string> splitList(std::string_view list, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = list.find(sep, start);
    if (end == std::string_view::npos) {
      out.emplace_back(list.substr(start));
      return out;
    }
    out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string> gopathList(const EnvReader& env, const PathRules& rules,
                                    std::string_view builtinGoroot) {
  std::string list = env("GOPATH").value_or("");
  if (!list.empty()) return splitList(list, rules.listSeparator());

  std::string home = env(rules.isWindows() ? "USERPROFILE" : "HOME").value_or("");
  // With no home directory there is no default, so the single empty entry stands for it.
  if (home.empty()) return {""};
  std::string def = rules.join({home, "go"});
  std::string goroot = env("GOROOT").value_or(std::string(builtinGoroot));
  // Both sides are cleaned before comparing, so "/usr/go/" and "/usr/go" count as the same
  // directory.
  if (!goroot.empty() && rules.clean(def) == rules.clean(goroot)) return {""};
  return {def};
}

}  // namespace lorix
