// Test helper: terminal output with ESC and other control bytes made readable in failures.
#pragma once

#include "tests/testing/testing.h"

namespace markdown::testing {
using lorix::testing::visible;
}  // namespace markdown::testing
