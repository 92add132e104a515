// The Go toolchain's build-information record: toolchain version and main package path.
#pragma once

#include <string>
#include <string_view>

#include "cli/dwarf/bytes.h"
#include "cli/dwarf/image.h"
#include "support/error.h"

namespace lorix {

struct BuildInfo {
  std::string version;   // e.g. "go1.19.8"
  std::string mainPath;  // the "path" line of the module information; "" when it has none
};

/// Reads the record from an executable's file bytes (ELF, Mach-O or PE). Fails when the file
/// is of none of these formats or carries no usable record.
[[nodiscard]] Result<BuildInfo> readBuildInfo(Bytes file);

/// Reads the record from an already parsed executable.
[[nodiscard]] Result<BuildInfo> readBuildInfo(const Image& image);

/// The module text inside its 16-byte start and end markers; "" when the string does not have
/// that shape (no module information).
std::string_view moduleText(std::string_view framed);

/// The value of the first "path" line of module text; "" when there is none.
std::string_view mainPackagePath(std::string_view modinfo);

}  // namespace lorix
