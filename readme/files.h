// Opening and reading README candidates, shared by the searches on disk (private header).
#pragma once

#include <memory>
#include <string>

#include "readme/readme.h"

namespace lorix {

/// Opens `path` through the host. A NUL byte would cut the path short and open some other
/// file, so such a path never opens.
[[nodiscard]] Result<std::unique_ptr<ReadmeFile>> openCandidate(const ReadmeHost& host,
                                                                const std::string& path);

/// The whole of a file that opened, up to maxReadmeFileSize. Only regular files are READMEs:
/// a directory or a FIFO under a README name is an error.
[[nodiscard]] Result<std::string> readWhole(ReadmeFile& file, const std::string& path);

}  // namespace lorix
