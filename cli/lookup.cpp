/*
 * Resolves a command name to an executable path through a LookupHost, so the environment, the
 * working directory and file kinds all come from the host's functions. lookPath picks the Windows
 * or POSIX rules from the host's path rules. getExecPath tries the name as given, then joined
 * under each GOPATH entry, then under the working directory, each time with the full platform
 * lookup. When all of these fail, the message lists PATH and the GOPATH entries.
 */
#include "cli/lookup.h"

#include "support/gopath.h"
#include "support/platform.h"
#include "text/ascii.h"
#include "text/caret.h"

namespace lorix {

using text::caret;

namespace {

using FileKind = LookupHost::FileKind;

// An unset variable reads as empty, so an unset PATH or PATHEXT behaves like an empty one wherever
// this is used.
std::string envOr(const LookupHost& host, const std::string& name) {
  return host.env(name).value_or("");
}

// A name has a directory part when it contains any separator the rules know of, or when it begins
// with a volume name.
bool hasDirectoryPart(std::string_view name, const PathRules& rules) {
  for (char c : name) {
    if (rules.isSeparator(c)) return true;
  }
  return rules.volumeNameLength(name) > 0;
}

// POSIX: a hit is a file that is not a directory and has an execute permission bit.
std::optional<std::string> lookPathPosix(std::string_view name, const LookupHost& host) {
  auto isHit = [&](const std::string& p) { return host.stat(p) == FileKind::executable; };
  std::string file(name);
  // A name containing a slash is checked only as given and is never searched for on PATH.
  if (file.find('/') != std::string::npos) {
    if (isHit(file)) return file;
    return std::nullopt;
  }
  if (file.empty()) return std::nullopt;
  // An unset PATH names no directory; a set but empty one names the working directory.
  std::optional<std::string> path = host.env("PATH");
  // Only an unset PATH stops the search here; a set but empty PATH still yields one empty entry,
  // which becomes ".".
  if (!path) return std::nullopt;
  for (std::string dir : splitList(*path, ':')) {
    if (dir.empty()) dir.push_back('.');  // an empty entry means the working directory
    std::string candidate = host.rules->join({dir, file});
    if (isHit(candidate)) return candidate;
  }
  return std::nullopt;
}

// Windows: any file that is not a directory, tried as named when it has an extension and
// otherwise with each of PATHEXT's extensions; the working directory comes before PATH.
std::optional<std::string> lookPathWindows(std::string_view name, const LookupHost& host) {
  std::vector<std::string> exts;
  // Entries are lower-cased and given a leading dot, so "EXE;.Cmd;;" yields .exe and .cmd; empty
  // entries are dropped.
  for (std::string e : splitList(envOr(host, "PATHEXT"), ';')) {
    if (e.empty()) continue;
    for (char& c : e) c = text::asciiLower(c);
    if (e[0] != '.') e.insert(0, 1, '.');
    exts.push_back(e);
  }
  // An unset or all-empty PATHEXT falls back to these four extensions.
  if (exts.empty()) exts = {".com", ".exe", ".bat", ".cmd"};

  auto findExecutable = [&](const std::string& file) -> std::optional<std::string> {
    auto isFile = [&](const std::string& p) {
      FileKind k = host.stat(p);
      return k == FileKind::file || k == FileKind::executable;
    };
    // Only the text after the last separator or colon is checked for a dot, so "dir.d\\tool"
    // counts as having no extension while "tool.exe" has one.
    std::size_t base = file.find_last_of("\\/:");
    base = base == std::string::npos ? 0 : base + 1;
    bool hasExt = file.find('.', base) != std::string::npos;
    // A name with an extension is first tried as it stands. Failing that, or when it has none,
    // each extension is appended in order; for example, "tool" tries tool.com, then tool.exe.
    if (hasExt && isFile(file)) return file;
    for (const std::string& e : exts) {
      if (isFile(file + e)) return file + e;
    }
    return std::nullopt;
  };

  std::string file(name);
  if (hasDirectoryPart(file, *host.rules)) return findExecutable(file);
  // The working directory is searched before any PATH entry.
  if (auto hit = findExecutable(host.rules->join({".", file}))) return hit;
  for (const std::string& dir : splitList(envOr(host, "PATH"), ';')) {
    if (dir.empty()) continue;
    if (auto hit = findExecutable(host.rules->join({dir, file}))) return hit;
  }
  return std::nullopt;
}

std::optional<std::string> lookPath(std::string_view name, const LookupHost& host) {
  return host.rules->isWindows() ? lookPathWindows(name, host) : lookPathPosix(name, host);
}

}  // namespace

const LookupHost& LookupHost::system() {
  // Built on the first call and shared afterwards; builtinGoroot is left empty.
  static const LookupHost host{
      .rules = &PathRules::host(),
      .env = platform::getEnv,
      .workingDirectory = platform::workingDirectory,
      .stat = platform::fileKind,
      .builtinGoroot = "",
  };
  return host;
}

std::vector<std::string> gopath(const LookupHost& host) {
  return gopathList(host.env, *host.rules, host.builtinGoroot);
}

Result<std::string> getExecPath(std::string_view name, const LookupHost& host) {
  if (auto hit = lookPath(name, host)) return *hit;

  std::vector<std::string> roots = gopath(host);
  for (const std::string& root : roots) {
    if (auto hit = lookPath(host.rules->join({root, name}), host)) return *hit;
  }

  auto cwd = host.workingDirectory();
  // The working directory is read only when both earlier steps have failed, and an error reading
  // it ends the search.
  if (!cwd) return fail("Unable to determine current directory", std::move(cwd.error()));
  if (auto hit = lookPath(host.rules->join({*cwd, name}), host)) return *hit;

  // The message lists PATH's value followed by each GOPATH entry, all joined with colons.
  std::string msg = caret(name) + " not found in any of " + caret(envOr(host, "PATH")) + ":";
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (i > 0) msg += ":";
    msg += caret(roots[i]);
  }
  return fail(std::move(msg));
}

}  // namespace lorix
