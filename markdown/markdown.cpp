#include "markdown/markdown.h"

#include "parser.h"

namespace markdown {

// Placeholder until the driver lands.
std::string MarkdownOptions(std::string_view input, Renderer* renderer, const Options&) {
  if (renderer == nullptr) return {};
  return std::string(input);
}

}  // namespace markdown

namespace markdown::detail {
std::string firstPass(parser&, std::string_view input) { return std::string(input); }
std::string secondPass(parser&, std::string_view input) { return std::string(input); }
void expandTabs(Buffer& out, std::string_view line, int) { out += line; }
}  // namespace markdown::detail
