// The span grammar's view of the compiled patterns in html.cpp.
#pragma once

#include <cstddef>
#include <string_view>

namespace markdown::detail {

/// Length of the HTML anchor (destination and text both URLs, through "</a>") that starts
/// `text`, or 0 when there is none.
std::size_t anchorMatch(std::string_view text);

}  // namespace markdown::detail
