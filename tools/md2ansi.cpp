// md2ansi: renders Markdown files (or standard input) as terminal text with lorix's Markdown
// library, byte for byte what the library returns. A small example of the library's API.
//
//   md2ansi [--ext N] [--width W] [--flags F] [FILE...]
//
// With NO_COLOR set to a non-empty value, the renderer flag ANSI_NO_COLOR is added: the same
// text and layout without any style sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/ansi.h"
#include "markdown/markdown.h"
#include "read_file.h"
#include "support/platform.h"
#include "text/caret.h"
#include "text/terminal.h"

namespace {

using tools::readAll;

constexpr std::int64_t kDefaultExtensions = markdown::EXTENSION_SET_LORIX;
constexpr std::uint64_t kDefaultWidth = 80;

constexpr const char* kUsage =
    "usage: md2ansi [--ext N] [--width W] [--flags F] [FILE...]\n"
    "Renders each Markdown FILE (or standard input) as terminal text.\n"
    "  --ext N     extension bits (default 95)\n"
    "  --width W   line width (default: the terminal's, else 80)\n"
    "  --flags F   renderer flags (default 0; NO_COLOR adds 0x400, no style sequences)\n"
    "Numbers are decimal, or hexadecimal with a 0x prefix.\n";

template <class T>
std::optional<T> parseNumber(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  T value{};
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

// Options and file names come from outside: shown in caret notation, they cannot drive the
// terminal that shows the message.
int usageError(const std::string& message) {
  std::cerr << "md2ansi: " << message << "\n" << kUsage;
  return 2;
}

void fileError(const std::string& name, std::string_view why) {
  std::cerr << "md2ansi: " << text::caret(name) << ": " << why << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  lorix::platform::setUpStandardStreams();
  std::ios::sync_with_stdio(false);
  markdown::Options opts;
  opts.Extensions = kDefaultExtensions;
  std::optional<std::uint64_t> width;
  std::int64_t flags = 0;
  std::vector<std::string> files;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--") {
      for (++i; i < argc; ++i) files.emplace_back(argv[i]);
      break;
    }
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      files.emplace_back(arg);
      continue;
    }
    // --name VALUE or --name=VALUE
    std::string_view name = arg;
    std::string_view value;
    bool hasValue = false;
    if (auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name != "--ext" && name != "--width" && name != "--flags") {
      return usageError("unknown option " + text::caret(name));
    }
    if (!hasValue) {
      if (i + 1 >= argc) return usageError("option " + std::string(name) + " needs a value");
      value = argv[++i];
    }
    if (name == "--width") {
      auto w = parseNumber<std::uint64_t>(value);
      if (!w) return usageError("bad width " + text::caret(value));
      width = *w;
    } else {
      auto v = parseNumber<std::int64_t>(value);
      if (!v) return usageError("bad value for " + std::string(name) + ": " + text::caret(value));
      (name == "--ext" ? opts.Extensions : flags) = *v;
    }
  }
  if (files.empty()) files.emplace_back("-");
  if (text::noColorRequested()) flags |= markdown::ANSI_NO_COLOR;

  // One renderer serves one conversion at a time; make a fresh one per document.
  int status = 0;
  for (const std::string& name : files) {
    std::optional<std::string> input = readAll(name);
    if (!input) {
      fileError(name, std::strerror(errno));
      status = 1;
      continue;
    }
    std::unique_ptr<markdown::Renderer> renderer = markdown::AnsiRenderer(
        width ? *width : text::terminalWidth(STDOUT_FILENO, kDefaultWidth), flags);
    auto out = markdown::ConvertMarkdownInPlace(std::move(*input), renderer.get(), opts);
    if (!out) {
      fileError(name, markdown::ConversionErrorText(out.error()));
      status = 1;
      continue;
    }
    std::cout.write(out->data(), static_cast<std::streamsize>(out->size()));
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "md2ansi: writing standard output failed\n";
    return 1;
  }
  return status;
}
