#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "mapped_file.h"

namespace lorix {

Result<MappedFile> MappedFile::open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
  }
  auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0) {
    ::close(fd);
    return MappedFile(nullptr, 0, -1);
  }
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) {
    int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  return MappedFile(static_cast<const std::uint8_t*>(p), size, fd);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fd_(std::exchange(other.fd_, -1)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void MappedFile::release(std::span<const std::uint8_t> scanned) const {
  if (scanned.empty() || !holds(scanned)) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto from = reinterpret_cast<std::uintptr_t>(scanned.data()) & ~(page - 1);
  auto to = reinterpret_cast<std::uintptr_t>(scanned.data() + scanned.size());
  // The mapping is private and never written, so dropping pages loses nothing.
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

std::span<const std::uint8_t> MappedFile::dataIn(std::span<const std::uint8_t> range) const {
  if (fd_ < 0 || range.empty() || !holds(range)) return range;
  const auto from = static_cast<off_t>(range.data() - data_);
  const auto end = from + static_cast<off_t>(range.size());
  off_t data = ::lseek(fd_, from, SEEK_DATA);
  if (data < 0) {
    // ENXIO: nothing but holes from `from` to the end of the file. Any other error (a file
    // system or kernel that does not know the question): scan everything.
    return errno == ENXIO ? range.last(0) : range;
  }
  if (data >= end) return range.last(0);
  if (data < from) data = from;
  off_t hole = ::lseek(fd_, data, SEEK_HOLE);
  if (hole <= data || hole > end) hole = end;  // a file without holes ends in an implicit one
  return range.subspan(static_cast<std::size_t>(data - from),
                       static_cast<std::size_t>(hole - data));
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace lorix
