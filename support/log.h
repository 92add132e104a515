// The process-wide diagnostic logger: whole lines on standard error, no prefix, no time.
#pragma once

#include <initializer_list>
#include <string_view>

namespace lorix {

/// Writes one diagnostic: the operands joined by single spaces, then a newline unless the
/// last operand already ends with one. The line is written with one write call under a lock,
/// so lines from two threads never mix. Control characters other than TAB and LF are shown
/// in caret notation as a last line of defence; callers put outside text through caret()
/// (text/caret.h) when they embed it, so that its newlines are shown too.
void logLine(std::initializer_list<std::string_view> operands);

/// Sends diagnostics to `fd` instead of standard error (tests).
void setLogFd(int fd);

}  // namespace lorix
