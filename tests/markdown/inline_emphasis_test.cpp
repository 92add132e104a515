// The span scanner with emphasis, strike-through, code spans, line breaks, escapes and
// character references, seen through a recording renderer.
#include <gtest/gtest.h>

#include <string>

#include "span_fixture.h"

namespace markdown::testing {
namespace {

struct Case {
  const char* in;
  const char* out;  // the buffer: NormalText raw, every other operation as its token
};

void expectSpans(const Case* begin, const Case* end, std::int64_t flags) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->in);
    SpanParser sp(flags);
    EXPECT_EQ(sp.run(c->in).out, c->out);
  }
}

TEST(InlineEmphasisTest, Emphasis) {
  const Case cases[] = {
      {"*a*", "Emphasis('a')"},
      {"snake_case_name", "snake_case_name"},
      {"snake_case_name_", "snake_caseEmphasis('name')"},
      {"foo*bar* baz", "fooEmphasis('bar') baz"},
      {"*foo **bar** baz*", "*foo DoubleEmphasis('bar') baz*"},
      {"*foo *bar*", "*foo Emphasis('bar')"},
      {"**foo* bar**", "DoubleEmphasis('foo* bar')"},
      {"***foo***", "TripleEmphasis('foo')"},
      {"***foo** bar*", "*DoubleEmphasis('foo') bar*"},
      {"~~gone~~", "StrikeThrough('gone')"},
      {"~gone~", "~gone~"},
      {"~~~x~~~", "~StrikeThrough('x')~"},
      {"**a *b* c**", "DoubleEmphasis('a Emphasis('b') c')"},
      {"_a_, b", "Emphasis('a'), b"},
      {"* a*", "* a*"},                        // an opener before a space opens nothing
      {"*a *", "*a *"},                        // a closer after a space closes nothing
      {"****a****", "*TripleEmphasis('a')*"},  // a run of four opens at its second byte
      {"**", "**"},
      {"*a", "*a"},
      {"**` `**", ""},                                 // empty double emphasis is consumed silently
      {"*a `*` b*", "Emphasis('a CodeSpan('*') b')"},  // markers in code do not close
      {"*a \\* b*", "Emphasis('a * b')"},              // an escaped marker does not close
      {"*a [b*](c)*", "Emphasis('a [b')](c)*"},        // the link step looks for a second "("
      {"*a [b](c) d*", "Emphasis('a Link('c','','b') d')"},
  };
  expectSpans(std::begin(cases), std::end(cases), EXTENSION_SET_LORIX);
}

TEST(InlineEmphasisTest, IntraWordEmphasisNeedsTheExtensionOff) {
  const Case cases[] = {
      {"snake_case_name", "snakeEmphasis('case')name"},
      {"a*b*c", "aEmphasis('b')c"},
      {"~~x~~", "~~x~~"},  // "~" is plain text without strike-through
  };
  expectSpans(std::begin(cases), std::end(cases), 0);
}

TEST(InlineEmphasisTest, CallOrder) {
  SpanParser sp;
  SpanRun r = sp.run("A *b*.");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"NormalText('A ')", "NormalText('b')",
                                               "Emphasis('b')", "NormalText('.')"}));
  r = sp.run("*a*");
  EXPECT_EQ(r.calls,
            (std::vector<std::string>{"NormalText('')", "NormalText('a')", "Emphasis('a')"}));
  r = sp.run("a_b");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"NormalText('a')", "NormalText('_b')"}));
}

TEST(InlineEmphasisTest, CodeSpans) {
  const Case cases[] = {
      {"``  a ` b  ``", "CodeSpan('a ` b')"},
      {"` `", ""},
      {"``a`", "`CodeSpan('a')"},
      {"`a``", "CodeSpan('a')`"},  // the first backtick of a longer run closes
      {"`*a* &amp; \\*`", "CodeSpan('*a* &amp; \\*')"},
      {"```", "```"},
      {"````a```", "`CodeSpan('a')"},
      {"x `", "x `"},
  };
  expectSpans(std::begin(cases), std::end(cases), EXTENSION_SET_LORIX);
}

TEST(InlineEmphasisTest, LineBreaks) {
  struct FlagCase {
    const char* in;
    std::int64_t flags;
    const char* out;
  };
  const FlagCase cases[] = {
      {"a \nb", EXTENSION_SET_LORIX, "a\nb"},
      {"a  \nb", EXTENSION_SET_LORIX, "aLineBreak()b"},
      {"a     \nb", EXTENSION_SET_LORIX, "aLineBreak()b"},
      {"a\\\nb", EXTENSION_SET_LORIX, "a\\\nb"},
      {"a\\\nb", EXTENSION_SET_LORIX | EXTENSION_BACKSLASH_LINE_BREAK, "aLineBreak()b"},
      {"a\nb", EXTENSION_SET_LORIX | EXTENSION_HARD_LINE_BREAK, "aLineBreak()b"},
      {"a \nb", EXTENSION_SET_LORIX | EXTENSION_HARD_LINE_BREAK, "aLineBreak()b"},
      {"\n", EXTENSION_SET_LORIX, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    SpanParser sp(c.flags);
    EXPECT_EQ(sp.run(c.in).out, c.out);
  }
  // Spaces are taken off whatever the buffer held before the span.
  SpanParser sp;
  EXPECT_EQ(sp.run("\nb", "x  ").out, "x\nb");
}

TEST(InlineEmphasisTest, EscapesAndEntities) {
  const Case cases[] = {
      {"\\*", "*"},
      {"\\q", "\\q"},
      {"a\\", "a"},
      {"\\\\*a*", "\\Emphasis('a')"},
      {"\\[x](y)", "[x](y)"},
      {"&amp;", "Entity('&amp;')"},
      {"&#169;", "Entity('&#169;')"},
      {"&#x41;", "Entity('&#x41;')"},
      {"&;", "Entity('&;')"},
      {"&#;", "Entity('&#;')"},
      {"&nbsp", "&nbsp"},
      {"& x;", "& x;"},
      {"&", "&"},
  };
  expectSpans(std::begin(cases), std::end(cases), EXTENSION_SET_LORIX);
  SpanParser sp;
  EXPECT_EQ(sp.run("\\*").calls, (std::vector<std::string>{"NormalText('')", "NormalText('*')"}));
}

TEST(InlineEmphasisTest, NestingLimit) {
  SpanParser sp;
  SpanRun r;
  sp.p.nesting = 14;
  sp.p.inlineSpans(r.out, "*a*");
  EXPECT_EQ(r.out, "Emphasis('a')");
  r.out.clear();
  sp.p.nesting = 15;  // the emphasis content would run at depth 17
  sp.p.inlineSpans(r.out, "*a*");
  EXPECT_EQ(r.out, "Emphasis('')");
  r.out.clear();
  sp.p.nesting = 16;
  sp.p.inlineSpans(r.out, "*a*");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(sp.p.nesting, 16);
}

TEST(InlineEmphasisTest, DeepNestingStaysBounded) {
  // Thousands of nested emphasis levels: the depth limit cuts them off, nothing recurses deeper.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "*a _b ";
  for (int i = 0; i < 5000; ++i) text += "b_ a*";
  SpanParser sp;
  SpanRun r = sp.run(text);
  EXPECT_EQ(sp.p.nesting, 0);
  EXPECT_FALSE(r.out.empty());
}

}  // namespace
}  // namespace markdown::testing
