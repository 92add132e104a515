// Fuzzes the Markdown parser with the terminal renderer. The first six bytes choose the
// options: two for the extension bits, two for the renderer flags, one for the width (small
// widths, 0, and widths near the top of the range), one for the renderer parameters. The rest
// is the document. Besides crashes, it checks that no control character other than TAB and
// LF reaches the output, except the ESC of the renderer's own colour sequences, that output
// without colour holds no ESC and equals the output with colour less its styles, that a
// conversion in the document's own buffer gives the same bytes as one of a borrowed text, that
// the word wrapper breaks the document's bytes as it does word by word, and that a conversion
// fails only by passing its output budget.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "markdown/ansi.h"
#include "markdown/ansi_internal.h"
#include "markdown/markdown.h"

namespace {

constexpr std::size_t kOptionBytes = 6;

std::uint64_t pickWidth(std::uint8_t b) {
  static constexpr std::uint64_t kLarge[] = {
      ~std::uint64_t{0},
      ~std::uint64_t{0} - 1,
      ~std::uint64_t{0} - 2,
      std::uint64_t{1} << 63,
      std::uint64_t{1} << 32,
      0x7fffffff,
      100000,
      4096,
  };
  if (b < 0xf8) return b % 160;
  return kLarge[b - 0xf8];
}

// The eight sequences the renderer may write, kept apart from its table on purpose: the first
// run checks that the two agree.
constexpr std::string_view kStyles[] = {"\x1b[0;0m",  "\x1b[1;33m", "\x1b[0;33m", "\x1b[0;35m",
                                        "\x1b[1;35m", "\x1b[1;31m", "\x1b[9;30m", "\x1b[0;34m"};

void checkStyleTable() {
  std::set<std::string_view> table;
  for (const auto& row : markdown::ANSI_STYLES) table.insert(row.sequence);
  if (table != std::set<std::string_view>(std::begin(kStyles), std::end(kStyles))) {
    std::fprintf(stderr, "the renderer's style table differs from the eight sequences\n");
    std::abort();
  }
}

bool styleAt(std::string_view s) {
  for (std::string_view seq : kStyles) {
    if (s.starts_with(seq)) return true;
  }
  return false;
}

std::string withoutStyles(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t skip = 0;
    for (std::string_view seq : kStyles) {
      if (s.substr(i).starts_with(seq)) skip = seq.size();
    }
    if (skip == 0) out += s[i++];
    i += skip;
  }
  return out;
}

// Length of a valid UTF-8 sequence at s[i], 0 if none starts there.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  unsigned char c = b(i);
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    if ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90)) return 0;
    return 4;
  }
  return 0;
}

void failOn(std::string_view out, std::size_t i, const char* what) {
  std::fprintf(stderr, "control character in output: %s at byte %zu of %zu\n", what, i, out.size());
  std::abort();
}

void checkNoForeignControls(std::string_view out) {
  for (std::size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b) {
      if (!styleAt(out.substr(i))) failOn(out, i, "ESC");
      ++i;
    } else if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
      failOn(out, i, "C0 or DEL");
    } else if (c < 0x80) {
      ++i;
    } else if (std::size_t n = utf8Length(out, i); n > 0) {
      if (n == 2 && c == 0xC2 && static_cast<unsigned char>(out[i + 1]) < 0xA0) {
        failOn(out, i, "C1 (UTF-8)");
      }
      i += n;
    } else {
      if (c <= 0x9F) failOn(out, i, "C1 (raw byte)");
      ++i;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool tableChecked = (checkStyleTable(), true);
  (void)tableChecked;
  if (size < kOptionBytes) return 0;
  markdown::Options opts;
  opts.Extensions = data[0] | (data[1] << 8);
  std::int64_t flags = data[2] | (data[3] << 8);
  std::uint64_t width = pickWidth(data[4]);

  auto makeRenderer = [&](std::int64_t rendererFlags) {
    if (data[5] & 1) {
      markdown::AnsiRendererParameters params{"https://abs.example", "fn:", "[up]", "h-", "-s"};
      return markdown::AnsiRendererWithParameters(width, rendererFlags, params);
    }
    return markdown::AnsiRenderer(width, rendererFlags);
  };
  if (data[5] & 2) {
    // An override that claims some ids and supplies records for others.
    opts.ReferenceOverride =
        [](std::string_view id) -> std::pair<std::optional<markdown::Reference>, bool> {
      if (id.empty()) return {std::nullopt, false};
      switch (static_cast<unsigned char>(id[0]) % 3) {
        case 0:
          return {std::nullopt, true};
        case 1:
          return {markdown::Reference{"/over", "t", std::string(id)}, true};
        default:
          return {std::nullopt, false};
      }
    };
  }

  std::string_view doc(reinterpret_cast<const char*>(data) + kOptionBytes, size - kOptionBytes);
  auto colour = makeRenderer(flags & ~markdown::ANSI_NO_COLOR);
  auto converted = markdown::ConvertMarkdown(doc, colour.get(), opts);
  if (!converted) {
    // Amplification is the document's doing; any other failure is a fault of the library.
    if (converted.error() == markdown::ConversionError::OutputLimitExceeded) return 0;
    std::fprintf(stderr, "conversion failed: %s\n",
                 std::string(markdown::ConversionErrorText(converted.error())).c_str());
    std::abort();
  }
  const std::string& out = *converted;
  // Without colour: no ESC at all (so none the renderer did not write itself in the output
  // with colour), and otherwise the same bytes. Checked on half the inputs, to keep speed.
  if (data[5] & 4) {
    auto plain = makeRenderer(flags | markdown::ANSI_NO_COLOR);
    std::string without = markdown::MarkdownOptions(doc, plain.get(), opts);
    if (without.find('\x1b') != std::string::npos) failOn(without, without.find('\x1b'), "ESC");
    if (without != withoutStyles(out)) {
      std::fprintf(stderr, "output without colour differs from the output with it\n");
      std::abort();
    }
  }
  checkNoForeignControls(out);
  // Converted in its own buffer (with no spare capacity on odd inputs, so it grows there too),
  // the document gives the same bytes.
  if (data[5] & 8) {
    std::string owned;
    owned.reserve(doc.size() + ((data[5] & 16) ? 0 : doc.size()));
    owned.assign(doc);
    auto again = makeRenderer(flags & ~markdown::ANSI_NO_COLOR);
    auto inPlace = markdown::ConvertMarkdownInPlace(std::move(owned), again.get(), opts);
    if (!inPlace || *inPlace != out) {
      std::fprintf(stderr, "conversion in place differs from the conversion of a borrowed text\n");
      std::abort();
    }
  }
  // The word wrapper takes lines of plain words at once; word by word it breaks the same.
  if (data[5] & 32) {
    if (markdown::BreakLines(doc, width) != markdown::detail::breakLinesWordByWord(doc, width)) {
      std::fprintf(stderr, "lines taken at once differ from lines taken word by word\n");
      std::abort();
    }
  }
  return 0;
}
