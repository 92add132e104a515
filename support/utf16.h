// Conversions between UTF-8 and UTF-16, the encoding of the Windows system interfaces.
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"

namespace lorix {

/// The UTF-8 form of `s`. Fails, naming the offending code unit and its position, on a
/// surrogate without its partner.
[[nodiscard]] Result<std::string> utf16ToUtf8(std::u16string_view s);

/// The UTF-16 form of `s`. Fails, naming the byte position, on bytes that are not UTF-8.
[[nodiscard]] Result<std::u16string> utf8ToUtf16(std::string_view s);

}  // namespace lorix
