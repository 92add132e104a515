#include "parser.h"

namespace markdown::detail {
// Placeholders until reference definitions land.
std::size_t isReference(parser&, std::string_view, int) { return 0; }
reference* getRef(parser&, std::string_view) { return nullptr; }
std::string slugify(std::string_view in) { return std::string(in); }
}  // namespace markdown::detail
