// The run pipeline: executable name in, rendered README out.
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"

namespace lorix {

struct ReadmeHost;

struct RunOptions {
  bool verbose = false;     // -v: a second diagnostic line with the whole error chain
  bool remoteOnly = false;  // -r: skip the local README search
  /// Where the README search looks; null means the system (tests hand in their own).
  const ReadmeHost* readmeHost = nullptr;
};

/// Finds the executable, its import path and its README, and prints the rendered README
/// followed by its source. Reports every failure itself, as one diagnostic line (two with -v).
void run(std::string_view exec, const RunOptions& opts);

/// The README rendered for the width of the terminal on standard output (80 when that is no
/// terminal), without colour when NO_COLOR asks for none; or why it could not be rendered.
/// The README's buffer is the conversion's to work in.
Result<std::string> mdToAnsi(std::string readme);

}  // namespace lorix
