// An executable file read once: mapped, and parsed by the one reader its magic number calls
// for.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bytes.h"
#include "image.h"
#include "mapped_file.h"
#include "support/error.h"

namespace lorix {

enum class ExecutableFormat { Elf, MachO, Pe };

/// The reader that the first bytes of `file` call for: ELF and thin Mach-O by their magic
/// numbers; anything else goes to the PE reader, whose refusal ("no MZ header") is what a
/// file of no known format reports.
ExecutableFormat formatOf(Bytes file);

/// What the table extraction says of a file that the reader of `format` refuses.
const char* notThisFormat(ExecutableFormat format);

/// The bytes of an executable and its image, parsed by the reader of its format. The image
/// views the bytes; those of a mapping stay at their address when the mapping is moved, so
/// moving an Executable keeps the image valid. It cannot be copied.
class Executable {
 public:
  /// Parses bytes held by the caller, who keeps them alive while this object lives.
  static Executable view(Bytes bytes);

  Executable(Executable&&) noexcept = default;
  Executable& operator=(Executable&&) noexcept = default;
  Executable(const Executable&) = delete;
  Executable& operator=(const Executable&) = delete;

  Bytes bytes() const { return bytes_; }
  ExecutableFormat format() const { return format_; }
  /// The parsed image, or the reader's error.
  [[nodiscard]] Result<const Image*> image() const;
  /// The Go tables of the symbol-table route; a file that its reader refuses fails with the
  /// format's "not a ... binary" message wrapping the reader's error.
  [[nodiscard]] Result<GoTables> goTables() const;
  /// Drops scanned bytes of a mapped file from resident memory (see MappedFile::release).
  void release(Bytes scanned) const;
  /// The first stretch of `range` that a mapped file stores, past its holes (see
  /// MappedFile::dataIn); all of `range` for bytes held by the caller.
  Bytes dataIn(Bytes range) const;

 private:
  friend Result<Executable> openExecutable(const std::string& path);
  Executable(std::optional<MappedFile> mapping, Bytes bytes);

  std::optional<MappedFile> mapping_;
  Bytes bytes_;
  ExecutableFormat format_ = ExecutableFormat::Pe;
  std::unique_ptr<const Image> image_;
  std::optional<Error> parseError_;
};

/// Maps the regular file at `path` and parses it. Fails only when the file cannot be mapped,
/// with the system's reason (or "is a directory", "not a regular file"); a file that is no
/// executable of a known format opens, and says so through image() and goTables().
[[nodiscard]] Result<Executable> openExecutable(const std::string& path);

}  // namespace lorix
