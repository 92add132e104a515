/*
 * Picks a reader from the file's first four bytes and parses the file once, at construction. It
 * keeps the mapping (if any), the bytes, the detected format, and either the parsed image or the
 * reader's error. openExecutable maps a file and passes mapping and bytes to the private
 * constructor, while view wraps bytes the caller owns. image() and goTables() report the stored
 * outcome; release and dataIn forward to the mapping or fall back to the plain bytes.
 */
#include "executable.h"

#include "elf_file.h"
#include "macho_file.h"
#include "pe_file.h"

namespace lorix {
namespace {

// Leaves exactly one of the two outputs set: the parsed file moved onto the heap as an Image, or
// the reader's error.
template <class File>
void parseWith(Bytes bytes, std::unique_ptr<const Image>& image, std::optional<Error>& error) {
  auto f = File::parse(bytes);
  if (f) {
    image = std::make_unique<const File>(std::move(*f));
  } else {
    error = std::move(f.error());
  }
}

}  // namespace

ExecutableFormat formatOf(Bytes file) {
  auto magic = readAt<std::uint32_t>(file, 0, std::endian::big);
  // Fewer than four bytes can carry no magic number, so they go to the PE reader, whose error then
  // describes the file.
  if (!magic) return ExecutableFormat::Pe;
  switch (*magic) {
    case 0x7f454c46:  // "\x7fELF"
      return ExecutableFormat::Elf;
    case 0xfeedface:
    case 0xfeedfacf:
    case 0xcefaedfe:
    case 0xcffaedfe:
      return ExecutableFormat::MachO;
    default:
      return ExecutableFormat::Pe;
  }
}

const char* notThisFormat(ExecutableFormat format) {
  switch (format) {
    case ExecutableFormat::Elf:
      return "file is not an ELF binary";
    case ExecutableFormat::MachO:
      return "file has neither elf nor macho format";
    case ExecutableFormat::Pe:
      break;
  }
  return "file is not a PE binary";
}

Executable::Executable(std::optional<MappedFile> mapping, Bytes bytes)
    : mapping_(std::move(mapping)), bytes_(bytes), format_(formatOf(bytes)) {
  switch (format_) {
    case ExecutableFormat::Elf:
      parseWith<ElfFile>(bytes_, image_, parseError_);
      break;
    case ExecutableFormat::MachO:
      parseWith<MachOFile>(bytes_, image_, parseError_);
      break;
    case ExecutableFormat::Pe:
      parseWith<PeFile>(bytes_, image_, parseError_);
      break;
  }
}

Executable Executable::view(Bytes bytes) { return Executable(std::nullopt, bytes); }

Result<Executable> openExecutable(const std::string& path) {
  auto mapped = MappedFile::open(path);
  if (!mapped) return std::unexpected(mapped.error());
  Bytes bytes = mapped->bytes();
  return Executable(std::move(*mapped), bytes);
}

Result<const Image*> Executable::image() const {
  // The constructor sets parseError_ whenever it leaves image_ empty, so the error is present
  // here.
  if (!image_) return std::unexpected(*parseError_);
  return image_.get();
}

Result<GoTables> Executable::goTables() const {
  if (!image_) return fail(notThisFormat(format_), *parseError_);
  return image_->goTables();
}

void Executable::release(Bytes scanned) const {
  if (mapping_) mapping_->release(scanned);
}

Bytes Executable::dataIn(Bytes range) const { return mapping_ ? mapping_->dataIn(range) : range; }

}  // namespace lorix
