#include "markdown/ansi.h"

namespace markdown {
// Placeholder until the terminal renderer lands: no renderer, so nothing is rendered.
std::unique_ptr<Renderer> AnsiRenderer(std::uint64_t width, std::int64_t flags) {
  return AnsiRendererWithParameters(width, flags, {});
}
std::unique_ptr<Renderer> AnsiRendererWithParameters(std::uint64_t, std::int64_t,
                                                     AnsiRendererParameters) {
  return nullptr;
}
std::vector<std::string> BreakLines(std::string_view text, std::uint64_t) {
  return {std::string(text)};
}
}  // namespace markdown
