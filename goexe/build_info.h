// The Go toolchain's build-information record: toolchain version, main package path and main
// module.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.h"
#include "executable.h"
#include "goexe/main_package.h"
#include "image.h"
#include "support/error.h"

namespace lorix {

struct BuildInfo {
  std::string version;   // e.g. "go1.19.8"
  std::string mainPath;  // the "path" line of the module information; "" when it has none
  std::optional<ModuleVersion> mainModule;  // the "mod" line; none when there is none
};

/// Reads the record from an executable's bytes, parsed by the reader its magic number calls
/// for. Fails when that reader refuses the file or it carries no usable record.
[[nodiscard]] Result<BuildInfo> readBuildInfo(Bytes file);

/// The same for an opened executable. The search skips the holes of a sparse file (the
/// record's magic holds no zero byte, so it cannot lie in one) and drops the bytes it has
/// read from resident memory as it goes, so a huge data segment costs neither time nor memory
/// unless the file really stores it.
[[nodiscard]] Result<BuildInfo> readBuildInfo(const Executable& exe);

/// What the search for the record may ask of the bytes it reads; each part may be left empty.
struct AreaScan {
  /// The first stretch of `rest` that the file stores (empty: only holes remain); when
  /// absent, all of `rest`.
  std::function<Bytes(Bytes rest)> dataIn;
  /// Handed each stretch of the area that the search has passed.
  std::function<void(Bytes scanned)> release;
};

/// Reads the record from a parsed executable.
[[nodiscard]] Result<BuildInfo> readBuildInfo(const Image& image, const AreaScan& scan = {});

/// Bytes of build-information areas that record searches of this process have read so far
/// (tests check with it that a search skips what a sparse file does not store).
std::uint64_t buildInfoBytesScanned();

/// The module text inside its 16-byte start and end markers; "" when the string does not have
/// that shape (no module information).
std::string_view moduleText(std::string_view framed);

/// The value of the first "path" line of module text; "" when there is none.
std::string_view mainPackagePath(std::string_view modinfo);

/// The path and version of the first "mod" line of module text; none when there is none.
std::optional<ModuleVersion> mainModule(std::string_view modinfo);

}  // namespace lorix
