// The byte classes of the Markdown grammar and the terminal renderer: ASCII only, one byte at a
// time, the same in every locale.
//
// They are called isspace, ispunct, isletter, isalnum, isdigit and tolower on purpose, as the
// grammar is written with those names; <cctype> has functions of the same names with another
// meaning (the C locale's classes, undefined for negative chars). So they live in their own
// namespace and are always called qualified (ascii::isspace), and unqualified calls are refused
// inside namespace markdown, so that none can silently reach the C library's.
#pragma once

#include "text/ascii.h"

namespace markdown {

namespace ascii {

// The classes themselves are lorix's one set of ASCII classes (text/ascii.h).
constexpr bool isspace(char c) { return text::isAsciiSpace(c); }
constexpr bool ispunct(char c) { return text::isAsciiPunct(c); }
constexpr bool isletter(char c) { return text::isAsciiLetter(c); }
constexpr bool isdigit(char c) { return text::isAsciiDigit(c); }
constexpr bool isalnum(char c) { return text::isAsciiAlnum(c); }
constexpr char tolower(char c) { return text::asciiLower(c); }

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
