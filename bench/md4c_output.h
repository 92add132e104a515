// md4c's output as its command-line tool md2html collects it: one buffer, reserved once,
// appended to with memcpy and grown by half plus the piece when full.
#pragma once

#include <md4c.h>

#include <cstdlib>
#include <cstring>

namespace md4c_output {

struct OutBuffer {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

inline void grow(OutBuffer& b, std::size_t capacity) {
  char* p = static_cast<char*>(std::realloc(b.data, capacity));
  if (p == nullptr) std::abort();
  b.data = p;
  b.capacity = capacity;
}

/// md_html's output callback.
inline void appendOutput(const MD_CHAR* text, MD_SIZE size, void* userdata) {
  OutBuffer& b = *static_cast<OutBuffer*>(userdata);
  if (b.capacity - b.size < size) grow(b, b.capacity + b.capacity / 2 + size);
  std::memcpy(b.data + b.size, text, size);
  b.size += size;
}

}  // namespace md4c_output
