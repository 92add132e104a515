// Fuzzes what the front end does with outside strings before any file is read: the option
// parser over an argument vector, and the import-path and module helpers of the README search
// (import paths and modules come from executables, so any bytes may arrive).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "goexe/main_package.h"
#include "readme/readme.h"
#include "support/hostpath.h"
#include "text/caret.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);

  // Arguments are separated by NUL bytes, as in a process's argument block.
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start <= in.size() && args.size() < 64) {
    std::size_t end = in.find('\0', start);
    if (end == std::string_view::npos) end = in.size();
    args.emplace_back(in.substr(start, end - start));
    start = end + 1;
  }
  lorix::parseArgs("lorix", args);

  (void)lorix::sources(in);
  (void)lorix::stripModVersion(in);
  (void)lorix::getReadmeURL(in);
  (void)text::caret(in);
  (void)lorix::goQuote(in);
  (void)lorix::isPseudoVersion(in);

  // A main module from a hostile build-information record: every candidate path must stay
  // inside the module cache root.
  std::size_t cut = in.find(' ');
  lorix::MainModule module{std::string(in.substr(0, cut)),
                           cut == std::string_view::npos ? "" : std::string(in.substr(cut + 1))};
  lorix::ReadmeHost host = lorix::ReadmeHost::system();
  host.env = [](const std::string& name) -> std::optional<std::string> {
    if (name == "GOMODCACHE") return "/cache";
    return std::nullopt;
  };
  host.open = [](const std::string& path) -> lorix::Result<std::unique_ptr<lorix::ReadmeFile>> {
    if (!path.starts_with("/cache/") || path.find("/../") != std::string::npos) std::abort();
    return lorix::fail("not opened");
  };
  (void)lorix::findModuleReadme(module.path, module, host);
  for (const auto* rules : {&lorix::PathRules::posix(), &lorix::PathRules::windows()}) {
    (void)lorix::stripPath(in, *rules);
    (void)rules->clean(in);
    (void)rules->dir(in);
    (void)rules->join({in, in});
  }
  return 0;
}
