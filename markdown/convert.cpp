// The checked entry point: one conversion under an output budget, its failures reported.
#include <cstddef>
#include <expected>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "markdown/markdown.h"
#include "parser.h"

namespace markdown {
namespace {

struct outputLimitExceeded {};

// Passes every operation on to the renderer and counts the bytes each one appends, over all
// buffers; past the budget it abandons the conversion. Operations with a text callback are
// not counted: what their callback renders is counted by the operations it calls, and their
// own bytes (a newline, a style) are a few per element of the input.
class budgetGuard final : public Renderer {
 public:
  budgetGuard(Renderer& r, std::size_t budget) : r_(r), budget_(budget) {}

  using I = std::int64_t;
  using S = std::string_view;

  void BlockCode(Buffer& o, S t, S l) override {
    count(o, [&] { r_.BlockCode(o, t, l); });
  }
  void BlockQuote(Buffer& o, S t) override {
    count(o, [&] { r_.BlockQuote(o, t); });
  }
  void BlockHtml(Buffer& o, S t) override {
    count(o, [&] { r_.BlockHtml(o, t); });
  }
  void Header(Buffer& o, TextCallback t, I l, S id) override { r_.Header(o, t, l, id); }
  void HRule(Buffer& o) override {
    count(o, [&] { r_.HRule(o); });
  }
  void List(Buffer& o, TextCallback t, I f) override { r_.List(o, t, f); }
  void ListItem(Buffer& o, S t, I f) override {
    count(o, [&] { r_.ListItem(o, t, f); });
  }
  void Paragraph(Buffer& o, TextCallback t) override { r_.Paragraph(o, t); }
  // A table's cell contents were counted as they were rendered, and tables do not nest: copying
  // them into the cell, the row, the body and the output multiplies nothing, so only the bytes
  // around the copies count. (Quotes and lists nest; each level's copy counts.)
  void Table(Buffer& o, S h, S b, std::span<const I> c) override {
    countBeyond(o, h.size() + b.size(), [&] { r_.Table(o, h, b, c); });
  }
  void StreamedTable(Buffer& o, S h, TableBodyCallback body, std::span<const I> c) override {
    std::size_t rows = 0;  // what the rows wrote, counted by their own operations
    auto measured = [&](Buffer& b) {
      const std::size_t before = b.size();
      body(b);
      if (b.size() > before) rows += b.size() - before;
    };
    const std::size_t before = o.size();
    r_.StreamedTable(o, h, measured, c);
    if (o.size() > before) add(o.size() - before, h.size() + rows);
  }
  void TableRow(Buffer& o, S t) override {
    countBeyond(o, t.size(), [&] { r_.TableRow(o, t); });
  }
  void TableHeaderCell(Buffer& o, S t, I a) override {
    countBeyond(o, t.size(), [&] { r_.TableHeaderCell(o, t, a); });
  }
  void TableCell(Buffer& o, S t, I a) override {
    countBeyond(o, t.size(), [&] { r_.TableCell(o, t, a); });
  }
  void Footnotes(Buffer& o, TextCallback t) override { r_.Footnotes(o, t); }
  void FootnoteItem(Buffer& o, S n, S t, I f) override {
    count(o, [&] { r_.FootnoteItem(o, n, t, f); });
  }
  void TitleBlock(Buffer& o, S t) override {
    count(o, [&] { r_.TitleBlock(o, t); });
  }
  void AutoLink(Buffer& o, S l, I k) override {
    count(o, [&] { r_.AutoLink(o, l, k); });
  }
  void CodeSpan(Buffer& o, S t) override {
    count(o, [&] { r_.CodeSpan(o, t); });
  }
  void DoubleEmphasis(Buffer& o, S t) override {
    count(o, [&] { r_.DoubleEmphasis(o, t); });
  }
  void Emphasis(Buffer& o, S t) override {
    count(o, [&] { r_.Emphasis(o, t); });
  }
  void Image(Buffer& o, S l, S t, S a) override {
    count(o, [&] { r_.Image(o, l, t, a); });
  }
  void LineBreak(Buffer& o) override {
    count(o, [&] { r_.LineBreak(o); });
  }
  void Link(Buffer& o, S l, S t, S c) override {
    count(o, [&] { r_.Link(o, l, t, c); });
  }
  void RawHtmlTag(Buffer& o, S t) override {
    count(o, [&] { r_.RawHtmlTag(o, t); });
  }
  void TripleEmphasis(Buffer& o, S t) override {
    count(o, [&] { r_.TripleEmphasis(o, t); });
  }
  void StrikeThrough(Buffer& o, S t) override {
    count(o, [&] { r_.StrikeThrough(o, t); });
  }
  void FootnoteRef(Buffer& o, S r, I id) override {
    count(o, [&] { r_.FootnoteRef(o, r, id); });
  }
  void Entity(Buffer& o, S e) override {
    count(o, [&] { r_.Entity(o, e); });
  }
  void NormalText(Buffer& o, S t) override {
    count(o, [&] { r_.NormalText(o, t); });
  }
  void DocumentHeader(Buffer& o) override {
    count(o, [&] { r_.DocumentHeader(o); });
  }
  void DocumentFooter(Buffer& o) override {
    count(o, [&] { r_.DocumentFooter(o); });
  }
  I GetFlags() override { return r_.GetFlags(); }

 private:
  template <class Op>
  void count(const Buffer& out, Op op) {
    countBeyond(out, 0, op);
  }

  // Counts what `op` appends to `out` beyond `copied` bytes already counted elsewhere.
  template <class Op>
  void countBeyond(const Buffer& out, std::size_t copied, Op op) {
    const std::size_t before = out.size();
    op();
    if (out.size() > before) add(out.size() - before, copied);
  }

  void add(std::size_t appended, std::size_t copied) {
    if (appended <= copied) return;
    written_ += appended - copied;
    if (written_ > budget_) throw outputLimitExceeded{};
  }

  Renderer& r_;
  const std::size_t budget_;
  std::size_t written_ = 0;
};

}  // namespace

std::string_view ConversionErrorText(ConversionError error) {
  switch (error) {
    case ConversionError::OutputLimitExceeded:
      return "output limit exceeded";
    case ConversionError::InternalFault:
      break;
  }
  return "internal error";
}

namespace {

// One conversion of `inputSize` bytes under its output budget, its failures reported.
template <class Convert>
std::expected<std::string, ConversionError> guarded(std::size_t inputSize, Renderer* renderer,
                                                    Convert&& convert) {
  if (renderer == nullptr) return std::string();
  budgetGuard guard(*renderer, OutputBudget(inputSize));
  // The parsers report a broken internal invariant (never a property of the document) with
  // std::logic_error; either way the half-made output is dropped as the stack unwinds.
  try {
    return convert(guard);
  } catch (const outputLimitExceeded&) {
    return std::unexpected(ConversionError::OutputLimitExceeded);
  } catch (const std::logic_error&) {
    return std::unexpected(ConversionError::InternalFault);
  }
}

}  // namespace

std::expected<std::string, ConversionError> ConvertMarkdown(std::string_view input,
                                                            Renderer* renderer,
                                                            const Options& opts) {
  return guarded(input.size(), renderer,
                 [&](Renderer& r) { return detail::convert(input, r, opts); });
}

std::expected<std::string, ConversionError> ConvertMarkdownInPlace(std::string&& input,
                                                                   Renderer* renderer,
                                                                   const Options& opts) {
  return guarded(input.size(), renderer,
                 [&](Renderer& r) { return detail::convertInPlace(input, r, opts); });
}

}  // namespace markdown
