/*
 * Shared test helpers: binary whole-file reads and writes, a temporary directory removed with all
 * its contents when destroyed, and visible(), which escapes control bytes so terminal output can
 * be read in failure messages.
 */
#include "tests/testing/testing.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace lorix::testing {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty string, because the stream fails and the
  // iterators start equal.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::string_view bytes) {
  // Truncation replaces any earlier content; write errors are not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir(std::string_view prefix) {
#ifdef _WIN32
  // No mkdtemp: a random name, taken when creating it succeeds.
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    // Gives up after 100 failed attempts instead of looping forever.
    if (attempt == 100) std::abort();
    fs::path p = fs::temp_directory_path() /
                 (std::string(prefix) + "-" + std::to_string(random()) + std::to_string(random()));
    std::error_code ec;
    // Returns false when the name already exists, so a clash is retried with new random numbers.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
#else
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp fills in the X characters in place, so tmpl then holds the created directory's path.
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  path_ = tmpl;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing if removal fails.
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
