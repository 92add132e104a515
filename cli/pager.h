// The pager: on a terminal, the rendered README goes through `less` or the user's pager, as
// man, git and gh do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lorix {

/// The pager command in `lorixPager` (LORIX_PAGER), else `pager` (PAGER), else "less"; none
/// when the chosen value is empty or "cat" (surrounding blanks aside). Unset variables are
/// nullopt.
std::optional<std::string> pagerCommand(std::optional<std::string_view> lorixPager,
                                        std::optional<std::string_view> pager);

/// Writes `text` to standard output. When standard output is a terminal and a pager is
/// configured, the text goes through the pager instead: the command runs under /bin/sh -c
/// with LESS set to "FRX" when it is unset, and this call returns when the pager has ended.
/// A pager that quits before reading everything ends the output quietly; a pager that cannot
/// be started (the shell reports 126 or 127) is passed over and the text written directly.
/// On Windows the text is always written directly.
void writeOutput(std::string_view text);

}  // namespace lorix
