// Shared helpers of the block grammar tests: a document through MarkdownOptions with the
// recording renderer, reduced to the tokens between DocumentHeader and DocumentFooter.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "markdown/markdown.h"
#include "tests/markdown/recording_renderer.h"

namespace markdown::testing {

/// The extension set of most block cases: lorix's own.
inline constexpr std::int64_t kLorix = EXTENSION_SET_LORIX;

struct BlockCase {
  const char* name;
  std::string_view markdown;
  std::int64_t extensions;
  std::string_view expected;
};

inline void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

/// The recorded tokens of the blocks of `md`, without the document header and footer.
inline std::string blocks(std::string_view md, std::int64_t extensions) {
  RecordingRenderer r;
  Options opts;
  opts.Extensions = extensions;
  std::string out = MarkdownOptions(md, &r, opts);
  constexpr std::string_view head = "DocumentHeader()";
  constexpr std::string_view foot = "DocumentFooter()";
  if (out.starts_with(head) && out.ends_with(foot)) {
    return out.substr(head.size(), out.size() - head.size() - foot.size());
  }
  return "malformed document: " + out;
}

}  // namespace markdown::testing
