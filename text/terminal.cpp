/*
 * Reports whether NO_COLOR holds a non-empty value, asking for no styling.
 */
#include "text/terminal.h"

#include <cstdlib>

namespace text {

bool noColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

}  // namespace text
