// A whole file mapped read-only into memory, unmapped when the object goes away. Its
// descriptor stays open, so that a search can ask where a sparse file stores data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "support/error.h"

namespace lorix {

class MappedFile {
 public:
  /// Maps the regular file at `path`. Fails with the system's reason (e.g. "no such file or
  /// directory") or "not a regular file"; never blocks on a FIFO or device.
  [[nodiscard]] static Result<MappedFile> open(const std::string& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  /// The file's bytes; valid while this object lives, and at the same address after a move.
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  /// Drops the pages that hold `scanned` (bytes of this mapping) from the process's resident
  /// memory; they are read from the file again if touched later. Pages that `scanned` only
  /// partly covers are dropped too, which costs nothing but a later re-read.
  void release(std::span<const std::uint8_t> scanned) const;
  /// The first stretch of `range` (bytes of this mapping) that the file stores: from its first
  /// byte that is not in a hole of a sparse file up to the next hole or the end of `range`.
  /// Empty (at the end of `range`) when only holes remain; all of `range` when the file
  /// system cannot tell, or `range` is not of this mapping. Holes read as zero bytes.
  std::span<const std::uint8_t> dataIn(std::span<const std::uint8_t> range) const;

 private:
  MappedFile(const std::uint8_t* data, std::size_t size, int fd)
      : data_(data), size_(size), fd_(fd) {}
  // Whether `range` lies inside this mapping.
  bool holds(std::span<const std::uint8_t> range) const {
    return data_ != nullptr && range.data() >= data_ &&
           static_cast<std::size_t>(range.data() - data_) <= size_ &&
           range.size() <= size_ - static_cast<std::size_t>(range.data() - data_);
  }
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;  // the file, for questions about its holes; -1 when it is empty
};

}  // namespace lorix
