// Fuzzes the Markdown parser with the terminal renderer. The first six bytes choose the
// options: two for the extension bits, two for the renderer flags, one for the width (small
// widths, 0, and widths near the top of the range), one for the renderer parameters. The rest
// is the document. Besides crashes, it checks that no control character other than TAB and
// LF reaches the output, except the ESC of the renderer's own colour sequences.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "markdown/ansi.h"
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

// The only sequences the renderer may start with ESC.
bool ownSequence(std::string_view s) {
  static constexpr std::string_view kOwn[] = {"[0;0m",  "[1;33m", "[0;33m", "[0;35m",
                                              "[1;35m", "[1;31m", "[9;30m", "[0;34m"};
  for (std::string_view own : kOwn) {
    if (s.substr(0, own.size()) == own) return true;
  }
  return false;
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
      if (!ownSequence(out.substr(i + 1))) failOn(out, i, "ESC");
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

// Passes every operation to the terminal renderer and counts the document footers: the library
// abandons a conversion on an internal fault (an empty result), and without a footer the
// fuzzer could not tell that from a document that renders to nothing.
class Forwarder : public markdown::Renderer {
 public:
  explicit Forwarder(std::unique_ptr<markdown::Renderer> r) : r_(std::move(r)) {}
  int footers = 0;

  using Buffer = markdown::Buffer;
  using TextCallback = markdown::TextCallback;
  using I = std::int64_t;
  using S = std::string_view;

  void BlockCode(Buffer& o, S t, S l) override { r_->BlockCode(o, t, l); }
  void BlockQuote(Buffer& o, S t) override { r_->BlockQuote(o, t); }
  void BlockHtml(Buffer& o, S t) override { r_->BlockHtml(o, t); }
  void Header(Buffer& o, TextCallback t, I l, S id) override { r_->Header(o, t, l, id); }
  void HRule(Buffer& o) override { r_->HRule(o); }
  void List(Buffer& o, TextCallback t, I f) override { r_->List(o, t, f); }
  void ListItem(Buffer& o, S t, I f) override { r_->ListItem(o, t, f); }
  void Paragraph(Buffer& o, TextCallback t) override { r_->Paragraph(o, t); }
  void Table(Buffer& o, S h, S b, std::span<const I> c) override { r_->Table(o, h, b, c); }
  void TableRow(Buffer& o, S t) override { r_->TableRow(o, t); }
  void TableHeaderCell(Buffer& o, S t, I a) override { r_->TableHeaderCell(o, t, a); }
  void TableCell(Buffer& o, S t, I a) override { r_->TableCell(o, t, a); }
  void Footnotes(Buffer& o, TextCallback t) override { r_->Footnotes(o, t); }
  void FootnoteItem(Buffer& o, S n, S t, I f) override { r_->FootnoteItem(o, n, t, f); }
  void TitleBlock(Buffer& o, S t) override { r_->TitleBlock(o, t); }
  void AutoLink(Buffer& o, S l, I k) override { r_->AutoLink(o, l, k); }
  void CodeSpan(Buffer& o, S t) override { r_->CodeSpan(o, t); }
  void DoubleEmphasis(Buffer& o, S t) override { r_->DoubleEmphasis(o, t); }
  void Emphasis(Buffer& o, S t) override { r_->Emphasis(o, t); }
  void Image(Buffer& o, S l, S t, S a) override { r_->Image(o, l, t, a); }
  void LineBreak(Buffer& o) override { r_->LineBreak(o); }
  void Link(Buffer& o, S l, S t, S c) override { r_->Link(o, l, t, c); }
  void RawHtmlTag(Buffer& o, S t) override { r_->RawHtmlTag(o, t); }
  void TripleEmphasis(Buffer& o, S t) override { r_->TripleEmphasis(o, t); }
  void StrikeThrough(Buffer& o, S t) override { r_->StrikeThrough(o, t); }
  void FootnoteRef(Buffer& o, S r, I id) override { r_->FootnoteRef(o, r, id); }
  void Entity(Buffer& o, S e) override { r_->Entity(o, e); }
  void NormalText(Buffer& o, S t) override { r_->NormalText(o, t); }
  void DocumentHeader(Buffer& o) override { r_->DocumentHeader(o); }
  void DocumentFooter(Buffer& o) override {
    ++footers;
    r_->DocumentFooter(o);
  }
  I GetFlags() override { return r_->GetFlags(); }

 private:
  std::unique_ptr<markdown::Renderer> r_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kOptionBytes) return 0;
  markdown::Options opts;
  opts.Extensions = data[0] | (data[1] << 8);
  std::int64_t flags = data[2] | (data[3] << 8);
  std::uint64_t width = pickWidth(data[4]);

  std::unique_ptr<markdown::Renderer> renderer;
  if (data[5] & 1) {
    markdown::AnsiRendererParameters params{"https://abs.example", "fn:", "[up]", "h-", "-s"};
    renderer = markdown::AnsiRendererWithParameters(width, flags, params);
  } else {
    renderer = markdown::AnsiRenderer(width, flags);
  }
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
  Forwarder forwarder(std::move(renderer));
  std::string out = markdown::MarkdownOptions(doc, &forwarder, opts);
  if (forwarder.footers != 1) {
    std::fprintf(stderr, "conversion abandoned: %d document footers\n", forwarder.footers);
    std::abort();
  }
  checkNoForeignControls(out);
  return 0;
}
