/*
 * Looks up an image's sections by name and returns their bytes from the viewed file. A section
 * that runs past the file's end becomes an error naming its offset, its size and the file size.
 */
#include "image.h"

#include <string>

namespace lorix {

const Section* Image::section(std::string_view name) const {
  for (const auto& s : sections_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

Result<Bytes> Image::data(const Section& s) const {
  if (!s.fileBacked) return Bytes{};
  auto b = byteRange(file_, s.offset, s.size);
  if (!b) {
    return fail("section " + std::string(s.name) + " at " + hexNumber(s.offset) + " of size " +
                hexNumber(s.size) + " runs past the end of the file (" + hexNumber(file_.size()) +
                ")");
  }
  return *b;
}

Result<std::optional<DataArea>> Image::areaOf(const Section& s) const {
  auto b = data(s);
  if (!b) return std::unexpected(b.error());
  return DataArea{s.addr, *b};
}

}  // namespace lorix
