// Finding a project's README on disk or on its code-hosting service.
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"

namespace lorix {

struct Readme {
  std::string text;    // the README's bytes
  std::string source;  // the file's path, or the base URL it was downloaded from
};

/// The README for `importPath`: under the GOPATH roots unless `remoteOnly`, else downloaded.
[[nodiscard]] Result<Readme> findReadme(std::string_view importPath, bool remoteOnly);

}  // namespace lorix
