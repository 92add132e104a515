// The command line: options, the usage text and the option listing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lorix {

struct ParsedArgs {
  bool verbose = false;
  bool remoteOnly = false;
  std::vector<std::string> positional;
  /// Set when parsing ends the process: write `diagnostics` to standard error and exit with
  /// this status (0 for -h, 2 for a bad option).
  std::optional<int> exitStatus;
  std::string diagnostics;
};

/// Parses the arguments after the program name. Options come first, with one or two dashes;
/// parsing stops at the first non-option, at a lone "-" and after "--".
ParsedArgs parseArgs(std::string_view program, std::span<const std::string> args);

/// "Usage of PROGRAM:" and one line per option, as written to standard error.
std::string optionListing(std::string_view program);

/// The usage text for standard output.
inline constexpr std::string_view usageText =
    "Usage:\n\nlorix <name of Go binary>\n\nlorix is man for Go binaries. It attempts to fetch "
    "the README file of a Go binary's project and displays it in the terminal, if found.\n\n";

/// "\nModule info: PATH VERSION\n", with placeholders when the build recorded none.
std::string moduleLine();

/// `s` double-quoted as Go's strconv.Quote writes it: printable characters (Go's definition)
/// as they are, the usual backslash escapes, "\\xNN" for other ASCII controls and for bytes
/// that are no UTF-8, "\\uNNNN" and "\\UNNNNNNNN" for other characters.
std::string goQuote(std::string_view s);

/// True for the arguments that ask for lorix's own README.
bool isHelpWord(std::string_view arg);

}  // namespace lorix
