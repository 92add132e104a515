// Helpers shared by the Windows implementations (*_win.cpp).
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"

namespace lorix::win32 {

/// The system's message for a Windows error code, as UTF-8 without the trailing line end.
std::string errorText(unsigned long code);

/// The message for GetLastError().
Error lastError();

/// `path` as a NUL-terminated UTF-16 string for the wide system calls.
[[nodiscard]] Result<std::wstring> widePath(std::string_view path);

/// The UTF-8 form of a wide string from the system.
[[nodiscard]] Result<std::string> narrow(std::wstring_view s);

}  // namespace lorix::win32
