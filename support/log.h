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

/// Shows `text` (put through caret notation) as a status line on standard error, replacing
/// the one shown before, without a newline: the caller makes sure that error stream is a
/// terminal and that the text fits one row. A logLine() while it is shown erases it first and
/// ends status lines for the rest of the run.
void logStatus(std::string_view text);

/// Erases the status line, if one is shown.
void clearStatus();

/// Sends diagnostics to `fd` instead of standard error (tests).
void setLogFd(int fd);

}  // namespace lorix
