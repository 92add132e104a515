/*
 * Parses lorix's command line: options with one or two dashes, an optional "=value" for booleans,
 * and parsing that ends at the first non-option. One option table drives both parsing and the
 * listing printed with errors. Parsing writes through each option's member pointer into
 * ParsedArgs. goQuote quotes a bad value the way Go's strconv.Quote would, using utf8proc's
 * general categories to decide what is printable.
 */
#include "cli/options.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>

#include "cli/config.h"
#include "text/caret.h"
#include "text/utf8.h"

namespace lorix {

using text::caret;

namespace {

struct Option {
  std::string_view name;
  std::string_view help;
  // The ParsedArgs field that this option sets.
  bool ParsedArgs::*target;
};

// In name order, which is also the order of the listing.
constexpr std::array<Option, 2> options{{
    {"r", "Skip local search (as the local file may be outdated)", &ParsedArgs::remoteOnly},
    {"v", "Verbose error output", &ParsedArgs::verbose},
}};

// Only these exact spellings are accepted; "yes" or "TRUE " is a parse error.
std::optional<bool> parseBool(std::string_view s) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (s == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (s == f) return false;
  }
  return std::nullopt;
}

// Whether `cp` is printable as Go's unicode.IsPrint has it: a letter, mark, number,
// punctuation or symbol, or the ASCII space.
bool isGoPrintable(char32_t cp) {
  if (cp == U' ') return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

// `n` as `digits` lower-case hexadecimal digits.
void appendHex(std::string& out, std::uint32_t n, int digits) {
  static constexpr char hex[] = "0123456789abcdef";
  // Digits are written from the highest nibble down, zero-padded, and bits above them are dropped;
  // n=0x1F with 4 digits gives "001f".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(n >> shift) & 15];
}

}  // namespace

std::string goQuote(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    // Returns the byte length of the character at i, or 0 when the bytes there are not valid
    // UTF-8.
    std::size_t len = text::decodeUtf8(s, i, cp);
    if (len == 0) {  // not UTF-8: the byte itself
      out += "\\x";
      appendHex(out, static_cast<std::uint8_t>(s[i]), 2);
      ++i;
      continue;
    }
    i += len;
    // The quote and the backslash are escaped even though they are printable.
    switch (cp) {
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (isGoPrintable(cp)) {
      // A printable character is copied as its original bytes.
      out.append(s.substr(i - len, len));
      continue;
    }
    switch (cp) {
      case U'\a':
        out += "\\a";
        break;
      case U'\b':
        out += "\\b";
        break;
      case U'\f':
        out += "\\f";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\v':
        out += "\\v";
        break;
      default:
        if (cp < U' ' || cp == 0x7F) {
          out += "\\x";
          appendHex(out, cp, 2);
        } else if (cp < 0x10000) {
          out += "\\u";
          appendHex(out, cp, 4);
        } else {
          out += "\\U";
          appendHex(out, cp, 8);
        }
    }
  }
  return out + "\"";
}

namespace {}  // namespace

std::string optionListing(std::string_view program) {
  std::string out = "Usage of " + caret(program) + ":\n";
  // Each option gives one line: two spaces, a dash, the name, a tab and the help text.
  for (const Option& o : options) {
    out += "  -";
    out += o.name;
    out += '\t';
    out += o.help;
    out += '\n';
  }
  return out;
}

ParsedArgs parseArgs(std::string_view program, std::span<const std::string> args) {
  ParsedArgs parsed;
  // Every failure appends the full option listing to its message and sets the exit status; any
  // fields set so far come back too.
  auto failWith = [&](std::string message, int status) {
    parsed.diagnostics = std::move(message) + optionListing(program);
    parsed.exitStatus = status;
    return parsed;
  };

  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view s = args[i];
    // This length check comes first, so reading s[1] below stays in range.
    if (s.size() < 2 || s[0] != '-') break;  // a non-option or a lone "-"
    std::size_t dashes = 1;
    if (s[1] == '-') {
      dashes = 2;
      if (s.size() == 2) {  // "--" ends the options and is consumed
        ++i;
        break;
      }
    }
    std::string_view name = s.substr(dashes);
    // For example, "---x" and "-=1" are bad syntax, while "--v" is accepted just like "-v".
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failWith("bad flag syntax: " + caret(s) + "\n", 2);
    }
    std::optional<std::string_view> value;
    // The value is everything after the first '=', so "-v=" gives an empty value, which parseBool
    // rejects.
    if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Option* opt = nullptr;
    for (const Option& o : options) {
      if (o.name == name) opt = &o;
    }
    if (opt == nullptr) {
      // -h and -help end parsing with status 0 and only the option listing, since they are not in
      // the table.
      if (name == "h" || name == "help") return failWith("", 0);
      return failWith("flag provided but not defined: -" + caret(name) + "\n", 2);
    }
    // A bare option sets true. A repeated option overwrites the earlier one, so "-v -v=false"
    // leaves verbose off.
    bool on = true;
    if (value) {
      auto b = parseBool(*value);
      if (!b) {
        return failWith("invalid boolean value " + goQuote(*value) + " for -" + std::string(name) +
                            ": parse error\n",
                        2);
      }
      on = *b;
    }
    parsed.*(opt->target) = on;
  }
  // Everything from the stopping point on is positional, including any later dash arguments.
  parsed.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

std::string moduleLine() {
  std::string_view path = config::modulePath;
  std::string_view version = config::moduleVersion;
  std::string out = "\nModule info: ";
  // An empty build value is shown as a placeholder.
  out += path.empty() ? "(unknown)" : path;
  out += ' ';
  out += version.empty() ? "(devel)" : version;
  out += '\n';
  return out;
}

bool isHelpWord(std::string_view arg) {
  // The dash forms arrive here only after "--", since parseArgs handles -h and -help itself and
  // rejects -?. "help" comes through as an ordinary positional.
  return arg == "-?" || arg == "-h" || arg == "help" || arg == "-help" || arg == "--help";
}

}  // namespace lorix
