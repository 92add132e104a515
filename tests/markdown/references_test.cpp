// Reference definitions: isReference with its two scanners, getRef with and without an
// override, and slugify.
#include <gtest/gtest.h>

#include <string>

#include "markdown/markdown.h"
#include "parser.h"
#include "tests/markdown/recording_renderer.h"

namespace markdown {
namespace {

using testing::RecordingRenderer;

// The result is the offset where the definition ends. A final LF is not counted, but a CR before
// it is. Example: "[a]: /x\r\nrest" gives 8.
TEST(IsReferenceTest, LinkDefinitions) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t want;  // bytes taken; 0: no definition
    std::string key, link, title;
  };
  const Case cases[] = {
      {"plain, no line end", "[Foo]: /x", 9, "foo", "/x", ""},
      {"ends at its lf", "[a]: /x\nrest\n", 7, "a", "/x", ""},
      {"cr lf: ends at the lf", "[a]: /x\r\nrest", 8, "a", "/x", ""},
      {"lone cr", "[a]: /x\rrest", 7, "a", "/x", ""},
      {"angle brackets", "[a]: </x>\n", 9, "a", "/x", ""},
      {"open angle bracket", "[a]: </x\n", 8, "a", "/x", ""},
      {"empty angle brackets", "[a]: <>\n", 7, "a", "", ""},
      {"three spaces before", "   [a]:\t/x\n", 10, "a", "/x", ""},
      {"four spaces before", "    [a]: /x\n", 0, "", "", ""},
      {"title in parentheses", "[a]: /x (T)\n", 11, "a", "/x", "T"},
      {"title in quotes, blanks after", "[a]: /x \"T t\" \t\n", 15, "a", "/x", "T t"},
      {"mismatched delimiters", "[a]: /x 'T)\n", 11, "a", "/x", "T"},
      {"title at the end of the text", "[a]: /x 'T'", 11, "a", "/x", "T"},
      {"title with cr lf ends at the cr", "[a]: /x 'T'\r\n", 11, "a", "/x", "T"},
      {"text after the title", "[a]: /x (T) more\n", 0, "", "", ""},
      {"unclosed title on the same line", "[a]: /x (T\n", 0, "", "", ""},
      {"text after the destination", "[a]: /x junk\n", 0, "", "", ""},
      {"title on the next line", "[a]: /x\n  (T)\nb\n", 13, "a", "/x", "T"},
      {"title on the next line, cr lf", "[a]: /x\r\n\t\"T\"\r\n", 13, "a", "/x", "T"},
      {"unclosed title on the next line", "[a]: /x\n(T\nb\n", 7, "a", "/x", "T"},
      {"destination on the next line", "[a]:\n/x\n", 7, "a", "/x", ""},
      {"destination after cr lf", "[a]:\r\n  /x", 10, "a", "/x", ""},
      {"nothing after the colon", "[a]:\n", 0, "", "", ""},
      {"space before the colon", "[a] : /x\n", 0, "", "", ""},
      {"id across lines", "[a\nb]: /x\n", 0, "", "", ""},
      {"empty id", "[]: /x\n", 6, "", "/x", ""},
      {"id keeps inner spaces", "[A  b]: /x\n", 10, "a  b", "/x", ""},
      {"unicode lower-casing", "[\xc3\x84\xc3\x96]: /x\n", 10, "\xc3\xa4\xc3\xb6", "/x", ""},
      {"too short", "[a]:", 0, "", "", ""},
      {"escapes kept", "[a]: /x\\_y\n", 10, "a", "/x\\_y", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    detail::parser p;
    // The tab size is 4.
    EXPECT_EQ(detail::isReference(p, c.in, 4), c.want);
    if (c.want == 0) {
      // A rejected text must leave refs untouched.
      EXPECT_TRUE(p.refs.empty());
      continue;
    }
    ASSERT_EQ(p.refs.size(), 1u);
    auto it = p.refs.find(c.key);
    ASSERT_NE(it, p.refs.end());
    EXPECT_EQ(it->second.link, c.link);
    EXPECT_EQ(it->second.title, c.title);
    // Link definitions never carry a note number or a block.
    EXPECT_EQ(it->second.noteId, 0);
    EXPECT_FALSE(it->second.hasBlock);
  }
}

// With footnotes on, the key drops "^", the link is the id, the title holds the de-indented
// contents, and noteId is 1. Here the count includes the final LF and any trailing blank lines.
// hasBlock is set when indented lines follow the first line.
TEST(IsReferenceTest, FootnoteDefinitions) {
  struct Case {
    const char* name;
    std::string in;
    int tabSize;
    std::size_t want;
    std::string contents;
    bool hasBlock;
  };
  const Case cases[] = {
      {"one line", "[^n]: text\nafter\n", 4, 11, "text\n", false},
      {"no line end", "[^n]: text", 4, 10, "text\n", false},
      {"indented line", "[^n]: text\n    more\nafter\n", 4, 20, "text\nmore\n", true},
      {"deeper indent kept", "[^n]: a\n      b\n", 4, 16, "a\n  b\n", true},
      {"tab indent", "[^n]: a\n\tb\n", 4, 11, "a\nb\n", true},
      {"blank lines become one", "[^n]: a\n\n \n    b\nc\n", 4, 17, "a\n\nb\n", true},
      {"blank lines before the end are taken", "[^n]: a\n\n\nc\n", 4, 10, "a\n", false},
      {"four spaces are no indent at width 8", "[^n]: a\n    b\n", 8, 8, "a\n", false},
      {"eight spaces at width 8", "[^n]: a\n        b\n", 8, 18, "a\nb\n", true},
      {"contents on the next line", "[^n]:\n  text\nb\n", 4, 13, "text\n", false},
      {"cr stays in the contents", "[^n]: a\r\nb\n", 4, 9, "a\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    detail::parser p;
    p.flags = EXTENSION_FOOTNOTES;
    EXPECT_EQ(detail::isReference(p, c.in, c.tabSize), c.want);
    auto it = p.refs.find("n");
    ASSERT_NE(it, p.refs.end());
    EXPECT_EQ(it->second.link, "n");
    // Quoted forms are compared so that line ends and CRs show up readably in a failure message.
    EXPECT_EQ(RecordingRenderer::quote(it->second.title), RecordingRenderer::quote(c.contents));
    EXPECT_EQ(it->second.noteId, 1);
    EXPECT_EQ(it->second.hasBlock, c.hasBlock);
  }
}

TEST(IsReferenceTest, FootnoteSyntaxWithoutTheExtensionIsALink) {
  detail::parser p;
  // The count is 8: "[^n]: /x" without its LF.
  EXPECT_EQ(detail::isReference(p, "[^n]: /x\n", 4), 8u);
  ASSERT_EQ(p.refs.count("^n"), 1u);
  EXPECT_EQ(p.refs["^n"].link, "/x");
}

// "[a]" and "[A]" fold to one key, and the later link wins. "[^1]" shares key "1" with the link
// and replaces it, which leaves two entries.
TEST(IsReferenceTest, LaterDefinitionReplacesAndKeysAreShared) {
  detail::parser p;
  p.flags = EXTENSION_FOOTNOTES;
  detail::firstPass(p, "[a]: /1\n[A]: /2\n[1]: /link\n[^1]: note\n");
  ASSERT_EQ(p.refs.size(), 2u);
  EXPECT_EQ(p.refs["a"].link, "/2");
  EXPECT_EQ(p.refs["1"].noteId, 1);
  EXPECT_EQ(p.refs["1"].title, "note\n");
}

// Lookups fold case, including non-ASCII letters. They neither trim nor match on a prefix.
TEST(GetRefTest, DocumentDefinitionsIgnoreCase) {
  detail::parser p;
  detail::firstPass(p, "[Foo]: /x 'T'\n[\xc3\x89t\xc3\xa9]: /e\n");
  for (const char* id : {"foo", "FOO", "Foo"}) {
    SCOPED_TRACE(id);
    detail::reference* ref = detail::getRef(p, id);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->link, "/x");
    EXPECT_EQ(ref->title, "T");
  }
  ASSERT_NE(detail::getRef(p, "\xc3\xa9T\xc3\x89"), nullptr);
  EXPECT_EQ(detail::getRef(p, "fo"), nullptr);
  EXPECT_EQ(detail::getRef(p, "foo "), nullptr);
}

// The override is asked before refs, using the id exactly as written.
TEST(GetRefTest, OverrideComesFirst) {
  std::vector<std::string> asked;
  detail::parser p;
  p.refOverride = [&](std::string_view id) -> std::pair<std::optional<Reference>, bool> {
    asked.emplace_back(id);
    if (id == "Claimed") return {std::nullopt, true};
    if (id == "Given") return {Reference{"/o", "OT", "alt"}, true};
    return {std::nullopt, false};
  };
  detail::firstPass(p, "[claimed]: /doc\n[other]: /other\n[given]: /doc\n");

  // Claimed without a record: not found, although the document defines it.
  EXPECT_EQ(detail::getRef(p, "Claimed"), nullptr);

  // The record built from the override's Reference has noteId 0 and no block.
  detail::reference* given = detail::getRef(p, "Given");
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->link, "/o");
  EXPECT_EQ(given->title, "OT");
  EXPECT_EQ(given->text, "alt");
  EXPECT_EQ(given->noteId, 0);
  EXPECT_FALSE(given->hasBlock);

  // Declined: the document's definition, looked up case-insensitively.
  detail::reference* other = detail::getRef(p, "OTHER");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->link, "/other");

  // Records made for the override stay valid while more are made.
  for (int k = 0; k < 1000; ++k) detail::getRef(p, "Given");
  EXPECT_EQ(given->link, "/o");

  // The override sees ids as written.
  EXPECT_EQ(asked[0], "Claimed");
  EXPECT_EQ(asked[2], "OTHER");
}

TEST(GetRefTest, OverrideReachesLinks) {
  // Options takes flags 0 and the override. "[x][]" takes the override's alt text, the definition
  // of "[gone]" is hidden by the claim, and "[y]" comes from the document.
  Options opts{0, [](std::string_view id) -> std::pair<std::optional<Reference>, bool> {
                 if (id == "x") return {Reference{"/o", "", "Alt"}, true};
                 return {std::nullopt, id == "gone"};
               }};
  RecordingRenderer r;
  std::string out = MarkdownOptions("[x][] [gone], [y]\n\n[gone]: /g\n[y]: /y\n", &r, opts);
  EXPECT_EQ(out,
            "DocumentHeader()Paragraph(){Link('/o','','Alt') [gone], Link('/y','','y')}"
            "DocumentFooter()");
}

// Each run of non-alphanumeric bytes, including the bytes of a UTF-8 letter, becomes one "-". Such
// runs are trimmed at both ends, but a text made only of them gives "-". Case is kept.
TEST(SlugifyTest, Cases) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"Hello, World!", "Hello-World"},
      {"***", "-"},
      {"-", "-"},
      {"a--b", "a-b"},
      {"  x  ", "x"},
      {"h\xc3\xa9llo w\xc3\xb6rld", "h-llo-w-rld"},
      {"My Note!", "My-Note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(detail::slugify(c.in), c.want);
  }
}

}  // namespace
}  // namespace markdown
