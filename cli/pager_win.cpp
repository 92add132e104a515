#include "cli/pager.h"
#include "support/platform.h"

namespace lorix {

// Windows has no pager lorix could count on (no `less`, no /bin/sh to run a PAGER command
// line), so the text is written directly; the console keeps its own scroll-back.
void writeOutput(std::string_view text) { platform::writeStdout(text); }

}  // namespace lorix
