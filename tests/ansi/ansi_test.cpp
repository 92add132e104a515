// The terminal renderer's operations, called directly: exact bytes for each operation and flag.
#include "markdown/ansi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "markdown/markdown.h"
#include "tests/ansi/styles.h"
#include "tests/ansi/visible.h"

namespace markdown {
namespace {

using testing::visible;

// Builds an Ansi by value with width 80, no flags and default parameters. Tests that need the
// factory's pointer call AnsiRenderer instead.
Ansi renderer(std::uint64_t width = 80, std::int64_t flags = 0, AnsiRendererParameters p = {}) {
  return Ansi(width, flags, std::move(p));
}

// What construction decides shows in the output: the width in a rule, the flags in what an
// operation leaves out, the return-link default in the stored parameters.
TEST(AnsiTest, Construction) {
  // Width 4 gives four rule characters of three bytes each. The buffer is empty, so the rule has
  // no leading newline, and ANSI_SKIP_HTML makes RawHtmlTag add nothing after it.
  auto r = AnsiRenderer(4, ANSI_SKIP_HTML);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetFlags(), ANSI_SKIP_HTML);
  Buffer out;
  r->HRule(out);
  r->RawHtmlTag(out, "<b>");
  EXPECT_EQ(out, "\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF");
  EXPECT_EQ(static_cast<Ansi&>(*r).parameters.FootnoteReturnLinkContents, "<sup>[return]</sup>");

  AnsiRendererParameters p;
  p.FootnoteReturnLinkContents = "back";
  p.AbsolutePrefix = "https://h.example";
  // Width -1 goes in as a signed value. With AbsolutePrefix set, AutoLink glues the prefix onto
  // "/doc", and flag 0 lets the tag through unchanged.
  auto r2 = AnsiRendererWithParameters(-1, 0, p);
  EXPECT_EQ(static_cast<Ansi&>(*r2).parameters.FootnoteReturnLinkContents, "back");
  Buffer link;
  r2->AutoLink(link, "/doc", LINK_TYPE_NORMAL);
  r2->RawHtmlTag(link, "<b>");
  EXPECT_EQ(link, "https://h.example/doc<b>");
}

// The renderer's style table names exactly the eight sequences, each written as AnsiColor
// writes it, one row per element in order.
TEST(AnsiTest, StyleTable) {
  std::set<std::string_view> table;
  // Each row's enumerator must equal its index, so the table can be indexed by an AnsiStyle value.
  // The set comparison then checks that no sequence is missing or extra.
  for (std::size_t i = 0; i < ANSI_STYLES.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(ANSI_STYLES[i].style), i);
    table.insert(ANSI_STYLES[i].sequence);
  }
  EXPECT_EQ(table, std::set<std::string_view>(testing::kStyleSequences.begin(),
                                              testing::kStyleSequences.end()));
  Buffer written;
  // AnsiColor joins its two codes as ESC [ code ; colour m, so '9' with "30" must give exactly the
  // stored strike-through sequence.
  AnsiColor(written, '9', "30");
  EXPECT_EQ(written, AnsiStyleSequenceOf(AnsiStyle::StrikeThrough));
  EXPECT_EQ(AnsiStyleSequenceOf(AnsiStyle::Reset), "\x1b[0;0m");
}

// Without colour the document keeps its text and its line breaks: wrapping still counts the
// sequences, which are left out only at the end.
TEST(AnsiTest, NoColor) {
  const std::string md =
      "# Head *em*\n\n- a **bold** item that wraps ~~here~~ at [link](x) width\n\n"
      "> *quoted* text\n\nTerm\n: def\n\nx[^1] ***t***\n\n[^1]: note\n\n% title\n";
  for (std::uint64_t width : {std::uint64_t{12}, std::uint64_t{80}}) {
    // The same document is rendered at a narrow and a wide width. The first check fails if the
    // coloured output held no sequences at all, which would make the comparison with the stripped
    // text meaningless.
    auto colour = AnsiRenderer(static_cast<std::int64_t>(width), 0);
    auto plain = AnsiRenderer(static_cast<std::int64_t>(width), ANSI_NO_COLOR);
    Options opts{EXTENSION_SET_LORIX | EXTENSION_FOOTNOTES | EXTENSION_DEFINITION_LISTS |
                     EXTENSION_TITLEBLOCK,
                 {}};
    std::string withColour = MarkdownOptions(md, colour.get(), opts);
    std::string without = MarkdownOptions(md, plain.get(), opts);
    EXPECT_NE(withColour, testing::withoutStyles(withColour));
    EXPECT_EQ(without, testing::withoutStyles(withColour));
    EXPECT_EQ(without.find('\x1b'), std::string::npos);
  }
}

TEST(AnsiTest, AnsiColorAndDoubleSpaceRule) {
  Buffer out;
  AnsiColor(out, '1', "33");
  EXPECT_EQ(out, "\x1b[1;33m");
  // Blocks open with a newline only when something precedes them.
  Ansi a = renderer();
  Buffer doc;
  // The first block lands in an empty buffer and gets no leading newline; the second does. The
  // language argument never appears in the output.
  a.BlockCode(doc, "x\n", "");
  a.BlockCode(doc, "y\n", "go");
  EXPECT_EQ(doc, "x\n\ny\n");
}

TEST(AnsiTest, NormalTextAndEntity) {
  Ansi a = renderer();
  struct Case {
    const char* in;
    const char* normal;
  };
  // Known entities are decoded; an unknown entity, a bare ampersand and an invalid byte pass
  // through unchanged. The "!" shows that NormalText appends rather than replaces.
  const Case cases[] = {{"a &lt; b", "a < b"},
                        {"&bogus;", "&bogus;"},
                        {"", ""},
                        {"AT&T", "AT&T"},
                        {"x \xFF y", "x \xFF y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Buffer out = "!";
    a.NormalText(out, c.in);
    EXPECT_EQ(out, std::string("!") + c.normal);
  }
  // Decimal, hexadecimal and named references to the same character must all produce the same two
  // bytes.
  for (const char* e : {"&#169;", "&#xA9;", "&copy;"}) {
    Buffer out;
    a.Entity(out, e);
    EXPECT_EQ(out, "\xC2\xA9") << e;
  }
  Buffer out;
  a.Entity(out, "&nosuch;");
  EXPECT_EQ(out, "&nosuch;");
  // DocumentHeader writes nothing, so the unknown entity is still all the buffer holds.
  a.DocumentHeader(out);
  EXPECT_EQ(out, "&nosuch;");
}

TEST(AnsiTest, HeaderParagraphAndFailingCallbacks) {
  Ansi a = renderer();
  Buffer out;
  // A level-1 header puts its text in the bold-yellow sequence, then a reset and a newline. The
  // paragraph follows directly, with emphasis in magenta and one closing newline.
  a.Header(
      out,
      [&] {
        a.NormalText(out, "Title");
        return true;
      },
      1, "");
  a.Paragraph(out, [&] {
    a.NormalText(out, "Hello ");
    a.Emphasis(out, "world");
    a.NormalText(out, ".");
    return true;
  });
  EXPECT_EQ(visible(out), visible("\x1b[1;33mTitle\x1b[0;0m\nHello \x1b[0;35mworld\x1b[0;0m.\n"));

  // A callback that fails leaves the buffer as the operation found it.
  const Buffer before = out;
  // The lambda writes "junk" before failing, so each later check proves the operation removed what
  // its callback had written, not only its own bytes.
  auto failing = [&] {
    out += "junk";
    return false;
  };
  a.Header(out, failing, 2, "id");
  EXPECT_EQ(out, before);
  a.Paragraph(out, failing);
  EXPECT_EQ(out, before);
  a.List(out, failing, 0);
  EXPECT_EQ(out, before);
  // Footnotes differs from the other operations: its rule of eight characters and its newline stay
  // after the failing callback, while the callback's "junk" is gone.
  a.Footnotes(out, failing);
  EXPECT_EQ(out, before +
                     "\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF"
                     "\xE2\x8E\xAF\xE2\x8E\xAF\n");
}

TEST(AnsiTest, WorkedExample) {
  // "# Title\n\nHello *world*.\n\n- one\n- two\n" as the parser drives it, at width 80.
  Ansi a = renderer();
  Buffer out;
  a.DocumentHeader(out);
  a.Header(
      out,
      [&] {
        a.NormalText(out, "Title");
        return true;
      },
      1, "");
  a.Paragraph(out, [&] {
    a.NormalText(out, "Hello ");
    a.Emphasis(out, "world");
    a.NormalText(out, ".");
    return true;
  });
  // Three newlines follow the full stop: the paragraph's own, one from List, and the one ListItem
  // writes before its bullet. Ordered and unordered items share that bullet.
  a.List(
      out,
      [&] {
        a.ListItem(out, "one", LIST_ITEM_BEGINNING_OF_LIST);
        a.ListItem(out, "two", LIST_ITEM_END_OF_LIST);
        return true;
      },
      LIST_ITEM_BEGINNING_OF_LIST);
  // DocumentFooter adds nothing, so the output ends with the last item and no newline.
  a.DocumentFooter(out);
  EXPECT_EQ(visible(out), visible("\x1b[1;33mTitle\x1b[0;0m\nHello \x1b[0;35mworld\x1b[0;0m.\n\n\n"
                                  " \xE2\x80\xA2 one\n \xE2\x80\xA2 two"));
}

TEST(AnsiTest, HRule) {
  const std::string rule = "\xE2\x8E\xAF";
  struct Case {
    std::uint64_t width;
    std::string want;
  };
  // The buffer starts with "x", so every rule comes after a newline. Width 0 leaves only that
  // newline.
  const Case cases[] = {{3, "x\n" + rule + rule + rule},
                        {0, "x\n"},
                        // An absurd width (-1 unsigned) is capped rather than exhausting memory.
                        {UINT64_MAX, "x\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Ansi a = renderer(c.width);
    Buffer out = "x";
    a.HRule(out);
    if (c.width == UINT64_MAX) {
      // The cap is 1024 rule characters: 2 bytes for "x\n" plus 1024 × 3 = 3074 bytes.
      EXPECT_EQ(out.size(), 2 + 1024 * rule.size());
    } else {
      EXPECT_EQ(out, c.want);
    }
  }
}

TEST(AnsiTest, BlockCodeAndHtml) {
  Ansi a = renderer();
  Buffer out;
  // BlockCode decodes entities but keeps tabs and line breaks as they are.
  a.BlockCode(out, "if a &lt; b {\n\tx()\n}\n", "go");
  EXPECT_EQ(out, "if a < b {\n\tx()\n}\n");
  // BlockHtml follows existing content, so it opens with a newline and ends with one; its entities
  // are decoded as well.
  a.BlockHtml(out, "<div>&amp;</div>");
  EXPECT_EQ(out, "if a < b {\n\tx()\n}\n\n<div>&</div>\n");

  // With ANSI_SKIP_HTML the block is dropped whole, including the newline that would separate it
  // from "x".
  Ansi skip = renderer(80, ANSI_SKIP_HTML);
  Buffer s = "x";
  skip.BlockHtml(s, "<div>");
  EXPECT_EQ(s, "x");
}

TEST(AnsiTest, BlockQuote) {
  const std::string bar = "\xE2\x8E\xB8";
  struct Case {
    const char* name;
    std::uint64_t width;
    std::string before;
    std::string text;
    std::string want;
  };
  // Quote text is rejoined into words behind the bar, with the room for words being width - 2. At
  // width 9, "aaa bbb" is 7 bytes and fits, and " ccc" would overflow. At widths 1 and 2 no line
  // is ever closed. Text without words gives a bare newline.
  const Case cases[] = {
      {"joined", 80, "", "one\ntwo\n", bar + " one two\n"},
      {"nested bar is a word", 80, "", bar + " a\n", bar + " " + bar + " a\n"},
      {"after a block", 80, "p\n", "q\n", "p\n\n" + bar + " q\n"},
      {"no words", 80, "", " \n", "\n"},
      {"wraps at width - 2", 9, "", "aaa bbb ccc", bar + " aaa bbb\n" + bar + " ccc\n"},
      {"decoded", 80, "", "a &amp; b", bar + " a & b\n"},
      {"width 1 never wraps", 1, "", "a b c", bar + " a b c\n"},
      {"width 2 never wraps", 2, "", "a b c", bar + " a b c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ansi a = renderer(c.width);
    Buffer out = c.before;
    a.BlockQuote(out, c.text);
    EXPECT_EQ(out, c.want);
  }
}

TEST(AnsiTest, ListItem) {
  const std::string bullet = " \xE2\x80\xA2";
  struct Case {
    const char* name;
    std::uint64_t width;
    std::string text;
    std::int64_t flags;
    std::string want;
  };
  // A task box becomes a symbol only when a space follows it. A term is coloured together with its
  // bullet, and a definition is indented by four spaces.
  const Case cases[] = {
      {"plain", 80, "one", 0, "x\n" + bullet + " one"},
      {"ordered looks the same", 80, "a", LIST_TYPE_ORDERED, "x\n" + bullet + " a"},
      {"unchecked", 80, "[ ] todo", 0, "x\n \xE2\x98\x90 todo"},
      {"checked", 80, "[x] done", 0, "x\n \xE2\x9C\x94 done"},
      {"checked upper", 80, "[X] done", 0, "x\n \xE2\x9C\x94 done"},
      {"box without space", 80, "[ ]todo", 0, "x\n" + bullet + " [ ]todo"},
      {"term", 80, "word", LIST_TYPE_DEFINITION | LIST_TYPE_TERM,
       "x\n\x1b[0;33m" + bullet + " word\x1b[0;0m"},
      {"definition", 80, "meaning", LIST_TYPE_DEFINITION, "x\n    " + bullet + " meaning"},
      // Width 10 less indent 3: lines of at most 7 bytes, continuation lines after two spaces.
      {"wrapped", 10, "aaa bbb ccc ddd", 0, "x\n" + bullet + " aaa bbb\n   ccc ddd"},
      {"definition wraps at width - 4", 10, "aa bb cc", LIST_TYPE_DEFINITION,
       "x\n    " + bullet + " aa bb\n   cc"},
      {"decoded", 80, "a &lt; b", 0, "x\n" + bullet + " a < b"},
      {"width smaller than indent", 2, "a b c", 0, "x\n" + bullet + " a b c"},
      {"empty", 80, "", 0, "x\n" + bullet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ansi a = renderer(c.width);
    Buffer out = "x";
    a.ListItem(out, c.text, c.flags);
    EXPECT_EQ(visible(out), visible(c.want));
  }
}

TEST(AnsiTest, ListItemWrappedLinesFitWidth) {
  Ansi a = renderer(20);
  std::string text;
  // Fifty words "word0 " to "word49 " at width 20 force many continuation lines, and every one of
  // them is checked.
  for (int i = 0; i < 50; ++i) text += "word" + std::to_string(i) + " ";
  Buffer out;
  a.ListItem(out, text, 0);
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    // The bullet is 3 bytes for one column.
    std::size_t columns = line.size() - (start == 0 ? 2 : 0);
    EXPECT_LE(columns, 20u) << line;
    start = end + 1;
  }
}

TEST(AnsiTest, TitleBlock) {
  Ansi a = renderer();
  Buffer out = "x";
  // Lines starting with "% " lose that marker, while "%NoSpace" keeps it. The whole block is in
  // one colour, with no newline before or after, even though "x" precedes it.
  a.TitleBlock(out, "% My Title\n% Someone\n%NoSpace");
  EXPECT_EQ(visible(out), visible("x\x1b[1;33mMy Title\nSomeone\n%NoSpace\x1b[0;0m"));
}

TEST(AnsiTest, TableExample) {
  // '| A | B |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n' as the parser drives it.
  Ansi a = renderer();
  // Only the second column is centred. Cells are collected in a scratch buffer that TableRow then
  // wraps as one row.
  auto row = [&](Buffer& into, std::vector<std::string> cells, bool header) {
    Buffer r;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      std::int64_t align = i == 1 ? TABLE_ALIGNMENT_CENTER : 0;
      if (header) {
        a.TableHeaderCell(r, cells[i], align);
      } else {
        a.TableCell(r, cells[i], align);
      }
    }
    a.TableRow(into, r);
  };
  Buffer header, body;
  row(header, {"A", "B"}, true);
  row(body, {"1", "2"}, false);
  row(body, {"3", "4"}, false);
  Buffer out;
  const std::int64_t columns[] = {0, TABLE_ALIGNMENT_CENTER};
  a.Table(out, header, body, columns);
  // Tables come out as HTML markup without colour. Each TableRow ends with a blank line, which is
  // why body rows and the thead/tbody boundary are separated by "\n\n".
  EXPECT_EQ(out,
            "<table>\n<thead>\n<tr>\n<th>A</th>\n<th align=\"center\">B</th>\n</tr>\n</thead>\n"
            "\n<tbody>\n<tr>\n<td>1</td>\n<td align=\"center\">2</td>\n</tr>\n\n<tr>\n"
            "<td>3</td>\n<td align=\"center\">4</td>\n</tr>\n</tbody>\n</table>\n");

  Buffer empty = "p\n";
  // An empty body still writes an empty tbody. The buffer already holds "p\n", so the table opens
  // after a blank line.
  a.Table(empty, header, "", columns);
  EXPECT_TRUE(empty.ends_with("</thead>\n\n<tbody>\n</tbody>\n</table>\n"));
  EXPECT_TRUE(empty.starts_with("p\n\n<table>"));

  // Streamed, the rows go straight into the output, and the bytes are the same.
  Buffer streamed;
  // StreamedTable hands its callback the buffer the rows go into; the result must match Table
  // given the rows collected in advance.
  a.StreamedTable(
      streamed, header,
      [&](Buffer& rows) {
        row(rows, {"1", "2"}, false);
        row(rows, {"3", "4"}, false);
      },
      columns);
  EXPECT_EQ(streamed, out);
  Buffer streamedEmpty = "p\n";
  // A callback that writes no rows must give the same bytes as Table with an empty body.
  a.StreamedTable(
      streamedEmpty, header, [](Buffer&) {}, columns);
  EXPECT_EQ(streamedEmpty, empty);
}

TEST(AnsiTest, TableCells) {
  Ansi a = renderer();
  struct Case {
    std::int64_t align;
    const char* th;
    const char* td;
  };
  // Only the three known alignments add an attribute, so 7 is treated like 0. Cell content is not
  // decoded, so "&lt;" stays escaped, unlike in NormalText.
  const Case cases[] = {
      {TABLE_ALIGNMENT_LEFT, "<th align=\"left\">&lt;</th>", "<td align=\"left\">&lt;</td>"},
      {TABLE_ALIGNMENT_RIGHT, "<th align=\"right\">&lt;</th>", "<td align=\"right\">&lt;</td>"},
      {TABLE_ALIGNMENT_CENTER, "<th align=\"center\">&lt;</th>", "<td align=\"center\">&lt;</td>"},
      {0, "<th>&lt;</th>", "<td>&lt;</td>"},
      {7, "<th>&lt;</th>", "<td>&lt;</td>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    Buffer th, td;
    a.TableHeaderCell(th, "&lt;", c.align);
    a.TableCell(td, "&lt;", c.align);
    EXPECT_EQ(th, c.th);
    EXPECT_EQ(td, c.td);
  }
}

TEST(AnsiTest, Footnotes) {
  // The footnote rule is always eight characters, whatever the width, here 80.
  const std::string rule8 =
      "\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF\xE2\x8E\xAF"
      "\xE2\x8E\xAF\n";
  AnsiRendererParameters p;
  p.FootnoteAnchorPrefix = "fn:";
  // With a prefix set, it is written in front of each item's colour sequence.
  for (bool withPrefix : {false, true}) {
    SCOPED_TRACE(withPrefix);
    Ansi a = withPrefix ? renderer(80, 0, p) : renderer();
    const std::string pre = withPrefix ? "fn:" : "";
    Buffer out = "para\n";
    a.Footnotes(out, [&] {
      a.FootnoteItem(out, "My Note!", "Note &amp; more.", LIST_ITEM_BEGINNING_OF_LIST);
      a.FootnoteItem(out, "b", "Inline.", 0);
      a.FootnoteItem(out, "c", "Block.\n", LIST_ITEM_CONTAINS_BLOCK);
      return true;
    });
    // Item names lose their spaces and punctuation, so "My Note!" shows as "My-Note", and item
    // text is decoded. The beginning item ends without a newline, a plain item with one after the
    // reset, and a block item only with its own text's newline.
    EXPECT_EQ(
        visible(out),
        visible("para\n" + rule8 + "\n\n" + pre + "\x1b[0;33mMy-NoteNote & more.\x1b[0;0m" + pre +
                "\x1b[0;33mbInline.\x1b[0;0m\n" + pre + "\x1b[0;33mcBlock.\n\x1b[0;0m"));
  }
}

TEST(AnsiTest, Emphasis) {
  Ansi a = renderer();
  struct Case {
    const char* name;
    void (Ansi::*op)(Buffer&, std::string_view);
    const char* text;
    const char* want;
  };
  // Empty single emphasis writes nothing, but empty double emphasis still writes both sequences.
  // Sequences already in the text are kept, and the outer style wraps them. Code spans are decoded
  // but not coloured.
  const Case cases[] = {
      {"emphasis", &Ansi::Emphasis, "a &amp; b", "\x1b[0;35ma & b\x1b[0;0m"},
      {"empty emphasis", &Ansi::Emphasis, "", ""},
      {"double", &Ansi::DoubleEmphasis, "bold", "\x1b[1;35mbold\x1b[0;0m"},
      {"empty double", &Ansi::DoubleEmphasis, "", "\x1b[1;35m\x1b[0;0m"},
      {"triple", &Ansi::TripleEmphasis, "all", "\x1b[1;31mall\x1b[0;0m"},
      {"strike", &Ansi::StrikeThrough, "gone", "\x1b[9;30mgone\x1b[0;0m"},
      {"code span", &Ansi::CodeSpan, "a &lt; b", "a < b"},
      {"nested", &Ansi::DoubleEmphasis, "a \x1b[0;35mb\x1b[0;0m c",
       "\x1b[1;35ma \x1b[0;35mb\x1b[0;0m c\x1b[0;0m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer out;
    (a.*c.op)(out, c.text);
    EXPECT_EQ(visible(out), visible(c.want));
  }
}

TEST(AnsiTest, LinksImagesBreaks) {
  AnsiRendererParameters prefix;
  prefix.AbsolutePrefix = "https://h.example";
  struct Case {
    const char* name;
    std::int64_t flags;
    bool withPrefix;
    const char* link;
    const char* want;
  };
  // The content is coloured blue and decoded once, so "&amp;lt;" shows as "&lt;"; destination and
  // title are never written. Under ANSI_SKIP_LINKS, or an unsafe destination under ANSI_SAFELINK,
  // the content keeps no colour.
  const Case cases[] = {
      {"plain", 0, false, "docs/guide.md", "\x1b[0;34mthe &lt;guide>\x1b[0;0m"},
      {"skip links", ANSI_SKIP_LINKS, false, "http://h", "the &lt;guide>"},
      {"safe link kept", ANSI_SAFELINK, false, "http://h.example",
       "\x1b[0;34mthe &lt;guide>\x1b[0;0m"},
      {"unsafe link plain", ANSI_SAFELINK, false, "javascript:x", "the &lt;guide>"},
      // The destination is not shown, so no prefix is glued to the text.
      {"prefix not written", 0, true, "/docs", "\x1b[0;34mthe &lt;guide>\x1b[0;0m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ansi a = c.withPrefix ? renderer(80, c.flags, prefix) : renderer(80, c.flags);
    Buffer out;
    // The content is the renderer's own output, decoded once more.
    a.Link(out, c.link, "title", "the &amp;lt;guide>");
    EXPECT_EQ(visible(out), visible(c.want));
  }
  // Image and LineBreak add nothing to the buffer.
  Ansi a = renderer();
  Buffer out = "x";
  a.Image(out, "logo.png", "t", "alt");
  a.LineBreak(out);
  EXPECT_EQ(out, "x");
}

TEST(AnsiTest, AutoLinkAndAbsolutePrefix) {
  AnsiRendererParameters prefix;
  prefix.AbsolutePrefix = "https://h.example";
  struct Case {
    const char* name;
    std::int64_t flags;
    bool withPrefix;
    const char* link;
    std::int64_t kind;
    const char* want;
  };
  // The destination is HTML-escaped, but an existing entity reference is not escaped twice. The
  // prefix is added only to destinations beginning with "/" or "#", with a slash inserted before
  // "#". Under ANSI_SAFELINK, the unsafe normal link gets no prefix, while the email kind still
  // does.
  const Case cases[] = {
      {"escaped", 0, false, "x?a=1&b=2", LINK_TYPE_NORMAL, "x?a=1&amp;b=2"},
      {"reference kept", 0, false, "x?a=1&amp;b=2", LINK_TYPE_NORMAL, "x?a=1&amp;b=2"},
      {"quotes and angles", 0, false, "http://h/\"<>", LINK_TYPE_NORMAL, "http://h/&quot;&lt;&gt;"},
      {"email", 0, false, "a@b.example", LINK_TYPE_EMAIL, "a@b.example"},
      {"relative gets prefix", 0, true, "docs/x", LINK_TYPE_NORMAL, "docs/x"},
      {"absolute path gets prefix", 0, true, "/docs", LINK_TYPE_NORMAL, "https://h.example/docs"},
      {"fragment gets prefix and slash", 0, true, "#top", LINK_TYPE_NORMAL,
       "https://h.example/#top"},
      {"dot relative gets none", 0, true, "./a", LINK_TYPE_NORMAL, "./a"},
      {"url gets none", 0, true, "http://h.example", LINK_TYPE_NORMAL, "http://h.example"},
      {"unsafe without prefix", ANSI_SAFELINK, true, "#top", LINK_TYPE_NORMAL, "#top"},
      {"unsafe email with prefix", ANSI_SAFELINK, true, "#top", LINK_TYPE_EMAIL,
       "https://h.example/#top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ansi a = c.withPrefix ? renderer(80, c.flags, prefix) : renderer(80, c.flags);
    Buffer out;
    a.AutoLink(out, c.link, c.kind);
    EXPECT_EQ(out, c.want);
  }
}

TEST(AnsiTest, RawHtmlTag) {
  struct Case {
    const char* tag;
    std::int64_t flags;
    bool written;
  };
  // Each skip flag drops only its own tag names, so unrelated flags let a tag through. Closing
  // tags are matched too, and kept tags are written without decoding.
  const Case cases[] = {
      {"<br>", 0, true},
      {"<br>", ANSI_SKIP_HTML, false},
      {"<style type=x>", ANSI_SKIP_STYLE, false},
      {"<style type=x>", ANSI_SKIP_LINKS | ANSI_SKIP_IMAGES, true},
      {"<a href=x>", ANSI_SKIP_LINKS, false},
      {"<abbr title=x>", ANSI_SKIP_LINKS, false},  // the name is compared as a prefix
      {"<a>", ANSI_SKIP_LINKS, true},              // a ">" right after the name is not found
      {"</a >", ANSI_SKIP_LINKS, false},
      {"<img src=\"a\">", ANSI_SKIP_IMAGES, false},
      {"<img src=\"a\">", ANSI_SKIP_STYLE, true},
      {"<b>&amp;</b>", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.flags));
    Ansi a = renderer(80, c.flags);
    Buffer out;
    a.RawHtmlTag(out, c.tag);
    EXPECT_EQ(out, c.written ? c.tag : "");
  }
}

TEST(AnsiTest, FootnoteRef) {
  Ansi a = renderer();
  Buffer out;
  // The name is written raw, so "&amp;" stays as it is, and the number follows it in bold yellow.
  a.FootnoteRef(out, "note", 3);
  a.FootnoteRef(out, "&amp;", 12);
  EXPECT_EQ(visible(out), visible("note\x1b[1;33m3\x1b[0;0m&amp;\x1b[1;33m12\x1b[0;0m"));
}

}  // namespace
}  // namespace markdown
