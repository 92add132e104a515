// Reads a whole file into a string, as md2ansi reads its inputs (bench/md4c2html reads the same
// way, so that both programs of the whole-process benchmark pay the same for reading).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace tools {

// The whole file ("-": standard input); nullopt with errno set when it cannot be read.
inline std::optional<std::string> readAll(const std::string& name) {
  std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  // Straight into the string, no copy through a buffer: a regular file in one read of its
  // size (plus one byte, to see the end), anything else 64 KiB and then half as much again.
  // A sixteenth more is reserved and never touched unless used: room for md2ansi's conversion
  // to expand tabs in place.
  std::string bytes;
  std::size_t room = 65536;
  if (struct stat st; fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    room = static_cast<std::size_t>(st.st_size) + 1;
    bytes.reserve(room + room / 16);
  }
  for (std::size_t size = 0;; room = std::max<std::size_t>(65536, size / 2)) {
    std::size_t n = 0;
    bytes.resize_and_overwrite(size + room, [&](char* p, std::size_t) {
      n = std::fread(p + size, 1, room, f);
      return size + n;
    });
    size += n;
    if (n < room) break;
  }
  bool failed = std::ferror(f) != 0;
  int err = errno;
  if (f != stdin) std::fclose(f);
  if (failed) {
    errno = err;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace tools
