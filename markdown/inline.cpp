#include "parser.h"

namespace markdown::detail {
// Placeholders until the span grammar lands.
void parser::inlineSpans(Buffer& out, std::string_view data) { r->NormalText(out, data); }
std::size_t emphasis(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t codeSpan(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t lineBreak(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t escape(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t entity(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t link(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t leftAngle(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
std::size_t autoLink(parser&, Buffer&, std::string_view, std::size_t) { return 0; }
void unescapeText(Buffer& out, std::string_view src) { out += src; }
}  // namespace markdown::detail
