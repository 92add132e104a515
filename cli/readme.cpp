#include "cli/readme.h"

namespace lorix {

// Placeholder until README retrieval lands: every search fails honestly.
Result<Readme> findReadme(std::string_view, bool) {
  return fail("Did not find a readme locally nor in the remote repository",
              Error("README retrieval is not implemented yet"));
}

}  // namespace lorix
