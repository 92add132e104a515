// Runs span text through the span grammar alone, with a recording renderer and the library's
// own trigger table, the way the driver sets the parser up for a paragraph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.h"
#include "parser.h"
#include "recording_renderer.h"

namespace markdown::testing {

struct SpanRun {
  std::string out;                 // the buffer the span was rendered into
  std::vector<std::string> calls;  // every operation, nested buffers included
};

/// A parser for span tests: set flags and references, then call run().
class SpanParser {
 public:
  explicit SpanParser(std::int64_t flags = EXTENSION_SET_LORIX, detail::spanTuning tuning = {}) {
    p.r = &recorder;
    p.flags = flags;
    p.tuning = tuning;
    detail::fillInlineCallbacks(p);
  }

  void define(const std::string& id, std::string link, std::string title = "") {
    detail::reference& r = p.refs[id];
    r.link = std::move(link);
    r.title = std::move(title);
  }
  void defineNote(const std::string& id, std::string text) {
    detail::reference& r = p.refs[id];
    r.link = id;
    r.title = std::move(text);
    r.noteId = 1;
  }

  /// Renders `text` at the depth of a top-level paragraph's spans.
  SpanRun run(std::string_view text, std::string prefix = "") {
    SpanRun s;
    s.out = std::move(prefix);
    std::size_t before = recorder.calls().size();
    p.nesting = 1;
    p.inlineSpans(s.out, text);
    p.nesting = 0;
    s.calls.assign(recorder.calls().begin() + static_cast<std::ptrdiff_t>(before),
                   recorder.calls().end());
    return s;
  }

  RecordingRenderer recorder;
  detail::parser p;
};

}  // namespace markdown::testing
