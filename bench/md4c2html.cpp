// md4c2html: the md4c side of the whole-process comparison with tools/md2ansi. The same shape
// as md2ansi: reads each FILE (or standard input) whole, converts it once, writes the result
// to standard output. The conversion is md4c's as its own command-line tool md2html runs it
// with --github: md_html() with MD_DIALECT_GITHUB into an output buffer reserved once at
// input + input/8 + 64 bytes and appended to with memcpy.
//
//   md4c2html [FILE...]
#include <md4c-html.h>
#include <md4c.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/md4c_output.h"
#include "tools/read_file.h"

namespace {

using md4c_output::appendOutput;
using md4c_output::grow;
using md4c_output::OutBuffer;

using tools::readAll;

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) files.emplace_back("-");
  int status = 0;
  for (const std::string& name : files) {
    std::optional<std::string> input = readAll(name);
    if (!input) {
      std::cerr << "md4c2html: " << name << ": " << std::strerror(errno) << "\n";
      status = 1;
      continue;
    }
    OutBuffer out;
    grow(out, input->size() + input->size() / 8 + 64);
    if (md_html(input->data(), static_cast<MD_SIZE>(input->size()), appendOutput, &out,
                MD_DIALECT_GITHUB, 0) != 0) {
      status = 1;
    }
    std::cout.write(out.data, static_cast<std::streamsize>(out.size));
    std::free(out.data);
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "md4c2html: writing standard output failed\n";
    return 1;
  }
  return status;
}
