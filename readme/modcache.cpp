// The README of the main module at its exact version, in the Go module cache. A module
// installed with `go install path@version` is unpacked to ROOT/escaped-path@escaped-version,
// a directory that the import path alone (which carries no version) never names.
#include "readme/files.h"
#include "readme/readme.h"
#include "support/gopath.h"
#include "text/caret.h"

namespace lorix {

using text::caret;
namespace {

// Versions longer than this are not versions the toolchain writes.
constexpr std::size_t maxVersionLength = 256;

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Appends `c`, upper-case ASCII letters as "!" and the lower-case letter.
void appendEscaped(std::string& out, char c) {
  if (c >= 'A' && c <= 'Z') {
    out += '!';
    out += static_cast<char>(c - 'A' + 'a');
  } else {
    out += c;
  }
}

// The module cache holds only paths whose elements are non-empty, neither start nor end with
// "." and use ASCII letters, digits and "-._~": no "..", no leading "/", no control bytes.
bool isCachePath(std::string_view path) {
  if (path.empty() || path.size() > maxImportPathLength) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    std::string_view elem = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (elem.empty() || elem.front() == '.' || elem.back() == '.') return false;
    for (char c : elem) {
      if (!isAsciiAlnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
    }
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The main package's directory below the module root: "" for the root itself, nullopt when
// the import path does not lie inside the module or its rest is no cache path.
std::optional<std::string_view> packageDir(std::string_view src, std::string_view modulePath) {
  if (src == modulePath) return std::string_view();
  if (!src.starts_with(modulePath) || src.size() <= modulePath.size() + 1 ||
      src[modulePath.size()] != '/') {
    return std::nullopt;
  }
  std::string_view rest = src.substr(modulePath.size() + 1);
  if (!isCachePath(rest)) return std::nullopt;
  return rest;
}

}  // namespace

std::optional<std::string> escapeModulePath(std::string_view path) {
  if (!isCachePath(path)) return std::nullopt;
  std::string out;
  out.reserve(path.size() + 8);
  for (char c : path) appendEscaped(out, c);
  return out;
}

std::optional<std::string> escapeModuleVersion(std::string_view version) {
  if (version.empty() || version.size() > maxVersionLength || version.front() == '.') {
    return std::nullopt;
  }
  std::string out;
  for (char c : version) {
    if (!isAsciiAlnum(c) && c != '-' && c != '.' && c != '+' && c != '~') return std::nullopt;
    appendEscaped(out, c);
  }
  return out;
}

bool isPseudoVersion(std::string_view v) {
  if (std::size_t plus = v.find('+'); plus != std::string_view::npos) v = v.substr(0, plus);
  // ...(-|.)TTTTTTTTTTTTTT-CCCCCCCCCCCC
  constexpr std::size_t tail = 1 + 14 + 1 + 12;
  if (v.size() < tail + 1 || v.front() != 'v') return false;
  std::string_view t = v.substr(v.size() - tail);
  for (std::size_t i = 1; i < 15; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  if (t[15] != '-') return false;
  for (char c : t.substr(16)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::string_view base = v.substr(0, v.size() - tail);
  if (t[0] == '-') {
    // vX.0.0-T-C: no release before the commit.
    return base.ends_with(".0.0") && base.size() > 5;
  }
  // vX.Y.Z-pre.0.T-C or vX.Y.Z-0.T-C: after a release or pre-release.
  return t[0] == '.' && (base.ends_with("-0") || base.ends_with(".0")) &&
         base.find('-') != std::string_view::npos;
}

Result<Readme> findModuleReadme(std::string_view src, const MainModule& module,
                                const ReadmeHost& host, std::vector<std::string>* tried) {
  if (module.version.empty() || module.version == "(devel)") {
    return fail("the main module has no version");
  }
  auto path = escapeModulePath(module.path);
  auto version = escapeModuleVersion(module.version);
  if (!path || !version) {
    return fail("module " + caret(module.path) + " " + caret(module.version) +
                " cannot be in the module cache");
  }
  const PathRules& rules = *host.rules;
  std::vector<std::string> roots;
  if (std::string cache = host.env("GOMODCACHE").value_or(""); !cache.empty()) {
    roots.push_back(std::move(cache));
  } else {
    for (const std::string& entry : gopathEntries(host)) {
      roots.push_back(rules.join({entry, "pkg", "mod"}));
    }
  }
  // The directories from the main package's up to the module root, longest first.
  std::vector<std::string> dirs;
  if (auto dir = packageDir(src, module.path); dir && !dir->empty()) dirs = sources(*dir);
  dirs.emplace_back();

  const std::string moduleDir = *path + "@" + *version;
  std::optional<Error> last;
  for (const std::string& root : roots) {
    for (std::string_view name : names) {
      for (const std::string& dir : dirs) {
        std::string candidate = rules.join({root, moduleDir, dir, name});
        if (tried) tried->push_back(candidate);
        auto file = openCandidate(host, candidate);
        if (!file) {
          last = Error("README not found at location " + caret(candidate), file.error());
          continue;
        }
        // A directory or FIFO under a README name is passed over here.
        if (auto st = (*file)->stat(); st && st->kind != ReadmeFile::Kind::regular) {
          last = Error("README not found at location " + caret(candidate),
                       Error("not a regular file"));
          continue;
        }
        auto text = readWhole(**file, candidate);
        if (!text) return std::unexpected(text.error());
        return Readme{std::move(*text), std::move(candidate)};
      }
    }
  }
  if (!last) return fail("no module cache to search");
  return fail("no README found for module " + caret(module.path) + " " + caret(module.version) +
                  " in the module cache",
              std::move(*last));
}

}  // namespace lorix
