#include "parser.h"

namespace markdown::detail {
// Placeholders until the block grammar lands.
void block(parser&, Buffer&, std::string_view) {}
std::size_t fencedCodeBlock(parser&, Buffer&, std::string_view, bool) { return 0; }
}  // namespace markdown::detail
