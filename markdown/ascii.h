// The byte classes of the Markdown grammar and the terminal renderer: ASCII only, one byte at a
// time, the same in every locale.
//
// They are called isspace, ispunct, isletter, isalnum, isdigit and tolower on purpose, as the
// grammar is written with those names; <cctype> has functions of the same names with another
// meaning (the C locale's classes, undefined for negative chars). So they live in their own
// namespace and are always called qualified (ascii::isspace), and unqualified calls are refused
// inside namespace markdown, so that none can silently reach the C library's.
#pragma once

namespace markdown {

namespace ascii {

/// Space, tab, LF, vertical tab, form feed and CR.
constexpr bool isspace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
/// The printable characters that are neither letters, digits nor space.
constexpr bool ispunct(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}
constexpr bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isdigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isalnum(char c) { return isletter(c) || isdigit(c); }
/// "A" to "Z" lower-cased; every other byte unchanged.
constexpr char tolower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace ascii

// An unqualified call of one of these names in the library is a compile error instead of a call
// of <cctype>'s function.
template <class T>
bool isspace(T) = delete;
template <class T>
bool ispunct(T) = delete;
template <class T>
bool isalnum(T) = delete;
template <class T>
bool isdigit(T) = delete;
template <class T>
int tolower(T) = delete;

}  // namespace markdown
