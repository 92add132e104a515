// Fuzzes what the front end does with outside strings before any file is read: the option
// parser over an argument vector, and the import-path helpers of the README search (import
// paths come from executables, so any bytes may arrive).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/readme.h"
#include "goexe/main_package.h"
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
  for (const auto* rules : {&lorix::PathRules::posix(), &lorix::PathRules::windows()}) {
    (void)lorix::stripPath(in, *rules);
    (void)rules->clean(in);
    (void)rules->dir(in);
    (void)rules->join({in, in});
  }
  return 0;
}
