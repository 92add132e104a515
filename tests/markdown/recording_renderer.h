// A renderer for parser tests: it writes one token per operation into the output buffer, so a
// test sees which operations the parser called, in which order and with which arguments.
//
// Every operation is appended to calls() as "Name(args)", bytes arguments in single quotes
// with "\n" for LF, in call order (nested buffers included). Into the output buffer each
// operation writes the same token, except NormalText, which writes its text unchanged: the
// parser takes letters, spaces, "!", "^" and backslashes back off the end of the buffer after
// NormalText. Operations with a text callback write "Name(args){", run the callback, then "}".
// So the result of MarkdownOptions shows the call tree, and nested buffers (emphasis content,
// list items) show up as quoted text inside the operation that received them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/renderer.h"

namespace markdown::testing {

class RecordingRenderer : public Renderer {
 public:
  static std::string quote(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
      if (c == '\n') {
        q += "\\n";
      } else {
        q += c;
      }
    }
    return q + "'";
  }

  void BlockCode(Buffer& out, std::string_view text, std::string_view lang) override {
    emit(out, "BlockCode(" + quote(text) + "," + quote(lang) + ")");
  }
  void BlockQuote(Buffer& out, std::string_view text) override {
    emit(out, "BlockQuote(" + quote(text) + ")");
  }
  void BlockHtml(Buffer& out, std::string_view text) override {
    emit(out, "BlockHtml(" + quote(text) + ")");
  }
  void Header(Buffer& out, TextCallback text, std::int64_t level, std::string_view id) override {
    withCallback(out, "Header(" + std::to_string(level) + "," + quote(id) + ")", text);
  }
  void HRule(Buffer& out) override { emit(out, "HRule()"); }
  void List(Buffer& out, TextCallback text, std::int64_t flags) override {
    withCallback(out, "List(" + std::to_string(flags) + ")", text);
  }
  void ListItem(Buffer& out, std::string_view text, std::int64_t flags) override {
    emit(out, "ListItem(" + quote(text) + "," + std::to_string(flags) + ")");
  }
  void Paragraph(Buffer& out, TextCallback text) override {
    withCallback(out, "Paragraph()", text);
  }
  void Table(Buffer& out, std::string_view header, std::string_view body,
             std::span<const std::int64_t> columnData) override {
    std::string cols;
    for (std::int64_t c : columnData) {
      if (!cols.empty()) cols += ',';  // not `"," + ...`: g++ 12 -O3 warns (-Wrestrict)
      cols += std::to_string(c);
    }
    emit(out, "Table(" + quote(header) + "," + quote(body) + ",[" + cols + "])");
  }
  void TableRow(Buffer& out, std::string_view text) override {
    emit(out, "TableRow(" + quote(text) + ")");
  }
  void TableHeaderCell(Buffer& out, std::string_view text, std::int64_t align) override {
    emit(out, "TableHeaderCell(" + quote(text) + "," + std::to_string(align) + ")");
  }
  void TableCell(Buffer& out, std::string_view text, std::int64_t align) override {
    emit(out, "TableCell(" + quote(text) + "," + std::to_string(align) + ")");
  }
  void Footnotes(Buffer& out, TextCallback text) override {
    withCallback(out, "Footnotes()", text);
  }
  void FootnoteItem(Buffer& out, std::string_view name, std::string_view text,
                    std::int64_t flags) override {
    emit(out,
         "FootnoteItem(" + quote(name) + "," + quote(text) + "," + std::to_string(flags) + ")");
  }
  void TitleBlock(Buffer& out, std::string_view text) override {
    emit(out, "TitleBlock(" + quote(text) + ")");
  }
  void AutoLink(Buffer& out, std::string_view link, std::int64_t kind) override {
    emit(out, "AutoLink(" + quote(link) + "," + std::to_string(kind) + ")");
  }
  void CodeSpan(Buffer& out, std::string_view text) override {
    emit(out, "CodeSpan(" + quote(text) + ")");
  }
  void DoubleEmphasis(Buffer& out, std::string_view text) override {
    emit(out, "DoubleEmphasis(" + quote(text) + ")");
  }
  void Emphasis(Buffer& out, std::string_view text) override {
    emit(out, "Emphasis(" + quote(text) + ")");
  }
  void Image(Buffer& out, std::string_view link, std::string_view title,
             std::string_view alt) override {
    emit(out, "Image(" + quote(link) + "," + quote(title) + "," + quote(alt) + ")");
  }
  void LineBreak(Buffer& out) override { emit(out, "LineBreak()"); }
  void Link(Buffer& out, std::string_view link, std::string_view title,
            std::string_view content) override {
    emit(out, "Link(" + quote(link) + "," + quote(title) + "," + quote(content) + ")");
  }
  void RawHtmlTag(Buffer& out, std::string_view tag) override {
    emit(out, "RawHtmlTag(" + quote(tag) + ")");
  }
  void TripleEmphasis(Buffer& out, std::string_view text) override {
    emit(out, "TripleEmphasis(" + quote(text) + ")");
  }
  void StrikeThrough(Buffer& out, std::string_view text) override {
    emit(out, "StrikeThrough(" + quote(text) + ")");
  }
  void FootnoteRef(Buffer& out, std::string_view ref, std::int64_t id) override {
    emit(out, "FootnoteRef(" + quote(ref) + "," + std::to_string(id) + ")");
  }
  void Entity(Buffer& out, std::string_view entity) override {
    emit(out, "Entity(" + quote(entity) + ")");
  }
  void NormalText(Buffer& out, std::string_view text) override {
    calls_.push_back("NormalText(" + quote(text) + ")");
    out += text;
  }
  void DocumentHeader(Buffer& out) override { emit(out, "DocumentHeader()"); }
  void DocumentFooter(Buffer& out) override { emit(out, "DocumentFooter()"); }
  std::int64_t GetFlags() override { return 0; }

  /// Every operation so far, in call order; "}" marks the end of a callback's content.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void emit(Buffer& out, const std::string& token) {
    calls_.push_back(token);
    out += token;
  }
  void withCallback(Buffer& out, const std::string& token, TextCallback text) {
    std::size_t mark = out.size();
    emit(out, token + "{");
    if (!text()) {
      out.resize(mark);
      return;
    }
    calls_.push_back("}");
    out += "}";
  }

  std::vector<std::string> calls_;
};

}  // namespace markdown::testing
