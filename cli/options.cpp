#include "cli/options.h"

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
  bool ParsedArgs::*target;
};

// In name order, which is also the order of the listing.
constexpr std::array<Option, 2> options{{
    {"r", "Skip local search (as the local file may be outdated)", &ParsedArgs::remoteOnly},
    {"v", "Verbose error output", &ParsedArgs::verbose},
}};

std::optional<bool> parseBool(std::string_view s) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (s == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (s == f) return false;
  }
  return std::nullopt;
}

// Double-quoted with backslash escapes, so any value prints as one safe line.
std::string quote(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<std::uint8_t>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\v':
        out += "\\v";
        continue;
      default:
        break;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x80) {
      // Keep valid UTF-8 text other than C1 controls; escape everything else byte by byte.
      char32_t cp = 0;
      std::size_t len = text::decodeUtf8(s, i, cp);
      if (len > 0 && cp > 0x9F) {
        out.append(s.substr(i, len));
        i += len - 1;
      } else {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

}  // namespace

std::string optionListing(std::string_view program) {
  std::string out = "Usage of " + caret(program) + ":\n";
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
  auto failWith = [&](std::string message, int status) {
    parsed.diagnostics = std::move(message) + optionListing(program);
    parsed.exitStatus = status;
    return parsed;
  };

  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view s = args[i];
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
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failWith("bad flag syntax: " + caret(s) + "\n", 2);
    }
    std::optional<std::string_view> value;
    if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Option* opt = nullptr;
    for (const Option& o : options) {
      if (o.name == name) opt = &o;
    }
    if (opt == nullptr) {
      if (name == "h" || name == "help") return failWith("", 0);
      return failWith("flag provided but not defined: -" + caret(name) + "\n", 2);
    }
    bool on = true;
    if (value) {
      auto b = parseBool(*value);
      if (!b) {
        return failWith("invalid boolean value " + quote(*value) + " for -" + std::string(name) +
                            ": parse error\n",
                        2);
      }
      on = *b;
    }
    parsed.*(opt->target) = on;
  }
  parsed.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

std::string moduleLine() {
  std::string_view path = config::modulePath;
  std::string_view version = config::moduleVersion;
  std::string out = "\nModule info: ";
  out += path.empty() ? "(unknown)" : path;
  out += ' ';
  out += version.empty() ? "(devel)" : version;
  out += '\n';
  return out;
}

bool isHelpWord(std::string_view arg) {
  return arg == "-?" || arg == "-h" || arg == "help" || arg == "-help" || arg == "--help";
}

}  // namespace lorix
