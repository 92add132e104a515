/*
 * Implements lexical path handling under POSIX or Windows rules, chosen by the flag each singleton
 * holds, so both rule sets run on any build. volumeNameLength underlies the rest: clean, dir and
 * isAbs all set the volume aside and work only on what follows it. join builds on clean and adds
 * one Windows guard against producing a network share by accident.
 */
#include "support/hostpath.h"

#include <vector>

namespace lorix {

const PathRules& PathRules::posix() {
  static const PathRules rules(false);
  return rules;
}

const PathRules& PathRules::windows() {
  static const PathRules rules(true);
  return rules;
}

const PathRules& PathRules::host() {
#ifdef _WIN32
  return windows();
#else
  return posix();
#endif
}

// For example, "\\srv\share\x" gives 11, the length of "\\srv\share"; "C:foo" gives 2.
std::size_t PathRules::volumeNameLength(std::string_view path) const {
  if (!windows_ || path.size() < 2) return 0;
  char c = path[0];
  if (path[1] == ':' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 2;
  // A network share: two separators, a server name, one separator, a share name.
  std::size_t l = path.size();
  if (l >= 5 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]) &&
      path[2] != '.') {
    for (std::size_t n = 3; n < l - 1; ++n) {
      if (isSeparator(path[n])) {
        ++n;
        // An empty share name (a doubled separator) or one that starts with "." is not a share, so
        // there is no volume.
        if (isSeparator(path[n]) || path[n] == '.') return 0;
        while (n < l && !isSeparator(path[n])) ++n;
        return n;
      }
    }
  }
  return 0;
}

bool PathRules::isAbs(std::string_view path) const {
  if (!windows_) return !path.empty() && path[0] == '/';
  std::size_t vol = volumeNameLength(path);
  if (vol == 0) return false;
  // A network share name counts as absolute even without a separator after it.
  if (isSeparator(path[0]) && isSeparator(path[1])) return true;  // network share
  return path.size() > vol && isSeparator(path[vol]);
}

// For example, "a/./b/../c//" gives "a/c", "/../x" gives "/x", "../../a" keeps its leading "..",
// and a bare "C:" gives "C:.".
std::string PathRules::clean(std::string_view original) const {
  std::size_t vol = volumeNameLength(original);
  std::string_view path = original.substr(vol);
  std::string out(original.substr(0, vol));
  const char sep = separator();
  if (path.empty()) {
    // A path that is only a share volume comes back as that volume, with "/" rewritten as the
    // separator.
    if (vol > 1 && isSeparator(original[0]) && isSeparator(original[1])) {
      for (char& c : out) {
        if (c == '/') c = sep;
      }
      return out;
    }
    return out + ".";
  }

  const bool rooted = isSeparator(path[0]);
  const std::size_t base = out.size();  // the volume stays untouched
  // Raised past each ".." kept at the front of a relative path, so a later ".." cannot eat it.
  std::size_t dotdot = base;            // out may not be shortened below this
  std::size_t r = 0;
  const std::size_t n = path.size();
  if (rooted) {
    out += sep;
    r = 1;
    dotdot = base + 1;
  }
  auto endOfElem = [&](std::size_t i) { return i == n || isSeparator(path[i]); };
  while (r < n) {
    if (isSeparator(path[r])) {
      ++r;
    } else if (path[r] == '.' && endOfElem(r + 1)) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && endOfElem(r + 2)) {
      r += 2;
      // Backs up to the previous separator, or to the floor when the element being removed is the
      // first one.
      if (out.size() > dotdot) {
        std::size_t w = out.size() - 1;
        while (w > dotdot && out[w] != sep) --w;
        out.resize(w);
      } else if (!rooted) {
        if (out.size() > base) out += sep;
        out += "..";
        dotdot = out.size();
      }
    } else {
      // No separator goes before the first element, nor after a leading root separator.
      if ((rooted && out.size() != base + 1) || (!rooted && out.size() != base)) out += sep;
      while (r < n && !isSeparator(path[r])) out += path[r++];
    }
  }
  if (out.size() == base) out += '.';
  if (windows_) {
    for (char& c : out) {
      if (c == '/') c = '\\';
    }
  }
  return out;
}

// Leading empty elements are dropped and inner ones are skipped, so join({"", "a", "", "b"}) gives
// "a/b".
std::string PathRules::join(std::initializer_list<std::string_view> elems) const {
  std::vector<std::string_view> parts;
  for (std::string_view e : elems) {
    if (!e.empty() || !parts.empty()) parts.push_back(e);
  }
  auto joined = [&](std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < parts.size(); ++i) {
      if (parts[i].empty()) continue;
      if (!s.empty()) s += separator();
      s += parts[i];
    }
    return s;
  };
  if (parts.empty()) return "";
  if (!windows_) return clean(joined(0));

  // A bare drive letter stays relative to that drive's current directory.
  if (parts[0].size() == 2 && parts[0][1] == ':') {
    // For example, join({"C:", "x"}) gives "C:x" rather than "C:\x".
    return clean(std::string(parts[0]) + joined(1));
  }
  std::string p = clean(joined(0));
  auto isUnc = [&](std::string_view s) {
    return volumeNameLength(s) > 2;  // longer than a drive letter
  };
  if (!isUnc(p)) return p;
  // Joining must not turn separate elements into a network share.
  std::string head = clean(parts[0]);
  // For example, join({"\", "srv", "share"}) cleans to "\\srv\share"; because the head "\" is not
  // a share itself, the result is rebuilt as "\srv\share".
  if (isUnc(head)) return p;
  std::string tail = clean(joined(1));
  if (!head.empty() && head.back() == separator()) return head + tail;
  return head + separator() + tail;
}

// For example, "C:\a\b" gives "C:\a" and "b" gives ".".
std::string PathRules::dir(std::string_view path) const {
  std::size_t vol = volumeNameLength(path);
  std::size_t i = path.size();
  while (i > vol && !isSeparator(path[i - 1])) --i;
  std::string d = clean(path.substr(vol, i - vol));
  // When the path is nothing but a share volume, the volume alone is returned rather than the
  // volume with "." attached.
  if (d == "." && vol > 2) return std::string(path.substr(0, vol));
  return std::string(path.substr(0, vol)) + d;
}

}  // namespace lorix
