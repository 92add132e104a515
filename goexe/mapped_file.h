// A whole file mapped read-only into memory, unmapped when the object goes away.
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

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace lorix
