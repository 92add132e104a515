// What a program that writes to a terminal asks of it: its width, and whether colour is wanted.
#pragma once

#include <cstdint>

namespace text {

/// The width in columns of the terminal on `fd`, or `fallback` when `fd` is no terminal. A
/// terminal that reports 0 columns (some pseudo-terminals do) counts as no terminal. On
/// Windows the width of the console's visible window.
std::uint64_t terminalWidth(int fd, std::uint64_t fallback);

/// True when NO_COLOR is set to a non-empty value (no-color.org): write no style sequences.
bool noColorRequested();

}  // namespace text
