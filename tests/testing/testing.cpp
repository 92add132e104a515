#include "tests/testing/testing.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lorix::testing {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir(std::string_view prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& rel, std::string_view content) const {
  fs::path p = path_ / rel;
  fs::create_directories(p.parent_path());
  writeFile(p, content);
  return p;
}

std::string visible(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string v;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0x1b) {
      v += "\\e";
    } else if ((c < 0x20 && c != '\n') || c == 0x7f) {
      v += "\\x";
      v += hex[c >> 4];
      v += hex[c & 15];
    } else {
      v += ch;
    }
  }
  return v;
}

}  // namespace lorix::testing
