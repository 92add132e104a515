// Path and path-list rules of a host system, so the Windows rules run as unit tests on Linux.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lorix {

/// The path rules of one host: separators, absolute test, cleaning, joining, directory part.
/// POSIX uses "/" and ":"; Windows accepts "\" and "/" as separators, writes "\", separates
/// lists with ";" and knows drive letters ("C:") and network shares ("\\host\share").
class PathRules {
 public:
  static const PathRules& posix();
  static const PathRules& windows();
  /// The rules of the system lorix runs on.
  static const PathRules& host();

  bool isWindows() const { return windows_; }
  char separator() const { return windows_ ? '\\' : '/'; }
  char listSeparator() const { return windows_ ? ';' : ':'; }
  bool isSeparator(char c) const { return c == '/' || (windows_ && c == '\\'); }

  /// Length of the leading volume name ("C:" or "\\host\share"); 0 on POSIX.
  std::size_t volumeNameLength(std::string_view path) const;
  bool isAbs(std::string_view path) const;
  /// The shortest equivalent path: repeated separators folded, "." dropped, ".." resolved
  /// lexically; "." for an empty result.
  std::string clean(std::string_view path) const;
  /// Joins the non-empty elements with the separator and cleans the result; "" when all are
  /// empty.
  std::string join(std::initializer_list<std::string_view> elems) const;
  /// Everything but the last element, cleaned; "." for a bare name.
  std::string dir(std::string_view path) const;

 private:
  explicit PathRules(bool windows) : windows_(windows) {}
  bool windows_;
};

}  // namespace lorix
