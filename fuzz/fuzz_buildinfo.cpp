// Fuzzes the build-information reader through each executable format, and the module-text
// parsing on its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "build_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)lorix::readBuildInfo(lorix::Bytes(data, size));
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)lorix::mainPackagePath(lorix::moduleText(text));
  (void)lorix::mainModule(lorix::moduleText(text));
  (void)lorix::mainModule(text);
  return 0;
}
