#include <windows.h>
// <windows.h> first: the other system headers build on it.
#include <utility>

#include "mapped_file.h"
#include "support/win32.h"

namespace lorix {
namespace {

// Closes a handle when the mapping is set up, whichever way that ends.
struct HandleCloser {
  HANDLE h;
  ~HandleCloser() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

}  // namespace

Result<MappedFile> MappedFile::open(const std::string& path) {
  auto wide = win32::widePath(path);
  if (!wide) return std::unexpected(wide.error());
  // Backup semantics let a directory open, so that it can be refused by name below.
  HandleCloser file{::CreateFileW(wide->c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) return std::unexpected(win32::lastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.h, &info)) {
    // Devices and pipes have no such information.
    if (::GetFileType(file.h) != FILE_TYPE_DISK) return fail("not a regular file");
    return std::unexpected(win32::lastError());
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail("is a directory");
  if (::GetFileType(file.h) != FILE_TYPE_DISK) return fail("not a regular file");
  std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size == 0) return MappedFile(nullptr, 0, -1);
  if (size > SIZE_MAX) return fail("file too large to map");
  HandleCloser mapping{::CreateFileMappingW(file.h, nullptr, PAGE_READONLY, 0, 0, nullptr)};
  if (mapping.h == nullptr) return std::unexpected(win32::lastError());
  // The view stays valid after both handles are closed.
  void* p = ::MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  if (p == nullptr) return std::unexpected(win32::lastError());
  return MappedFile(static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(size), -1);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::UnmapViewOfFile(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void MappedFile::release(std::span<const std::uint8_t> scanned) const {
  if (scanned.empty() || !holds(scanned)) return;
  // Unlocking pages that are not locked takes them out of the working set; the view is
  // read-only, so they are read from the file again if touched later.
  ::VirtualUnlock(const_cast<std::uint8_t*>(scanned.data()), scanned.size());
}

// Windows keeps no descriptor to ask about holes: a sparse file is scanned whole, its
// scanned pages released as on POSIX.
std::span<const std::uint8_t> MappedFile::dataIn(std::span<const std::uint8_t> range) const {
  return range;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::UnmapViewOfFile(data_);
}

}  // namespace lorix
