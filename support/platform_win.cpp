/*
 * Implements the platform interface on Windows, where the system speaks UTF-16 and lorix speaks
 * UTF-8. Every name and path goes in through widePath, and every text comes out through narrow,
 * which fails on UTF-16 that does not convert. System failures become Error values carrying
 * FormatMessage text in caret notation. setUpStandardStreams must run before any output, because
 * it decides whether writeStdout strips style sequences. InputFile keeps the HANDLE in an integer
 * field, with -1 meaning that it has been moved from.
 */
#include <windows.h>
// <windows.h> first: the other system headers build on it.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include "support/platform.h"
#include "support/utf16.h"
#include "support/win32.h"
#include "text/caret.h"

namespace lorix {
namespace win32 {

// The system allocates the buffer; it is freed whether or not the text converts.
std::string errorText(unsigned long code) {
  wchar_t* buf = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buf), 0,
      nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) {
    auto utf8 = narrow(std::wstring_view(buf, n));
    if (utf8) text = std::move(*utf8);
  }
  if (buf != nullptr) ::LocalFree(buf);
  // Trailing CR, LF and spaces are removed, because system messages end with a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  // A code that has no message, or whose text does not convert, still gets a readable description
  // with its number.
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text::caret(text);
}

Error lastError() { return Error(errorText(::GetLastError())); }

// An embedded NUL is rejected, because the wide string is passed on as a NUL-terminated C string
// and would be cut short there.
Result<std::wstring> widePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fail("path contains a NUL byte");
  auto wide = utf8ToUtf16(path);
  if (!wide) return fail("path is not valid UTF-8", wide.error());
  return std::wstring(wide->begin(), wide->end());
}

// wchar_t is 16 bits on Windows, so each element is copied across as one UTF-16 unit.
Result<std::string> narrow(std::wstring_view s) {
  return utf16ToUtf8(std::u16string(s.begin(), s.end()));
}

}  // namespace win32

namespace platform {
namespace {

// Set when standard output is a console that cannot interpret style sequences.
std::atomic<bool> dropStyles{false};

// `s` without its style sequences (ESC "[" parameters "m"). The renderer writes no other
// escape sequences, and every outside text has passed the caret filter.
std::string withoutStyles(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // For example, "\x1b[1;31mX" becomes "X"; an ESC "[" that is not followed by digits or ';' and
    // then 'm' is copied unchanged.
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j < s.size() && s[j] == 'm') {
        i = j;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

void writeAll(std::FILE* f, std::string_view s) {
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}

}  // namespace

void setUpStandardStreams() {
  // The C runtime's text mode would turn each LF into CR LF.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Styles are dropped only for a console that refuses virtual-terminal mode; when output is not a
  // console, GetConsoleMode fails and the styles are kept.
  if (out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode) &&
      (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      !::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    dropStyles = true;
  }
}

void writeStdout(std::string_view s) {
  if (dropStyles) {
    writeAll(stdout, withoutStyles(s));
  } else {
    writeAll(stdout, s);
  }
}

void writeStderr(std::string_view s) { writeAll(stderr, s); }

// argc and argv are ignored, because the UTF-16 command line is the source that round-trips on
// Windows.
Result<std::vector<std::string>> arguments(int, char**) {
  int n = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wide == nullptr) return fail("cannot read the command line", win32::lastError());
  std::vector<std::string> args;
  std::optional<Error> bad;
  // The loop stops at the first argument that does not convert, and that argument's index is named
  // in the error.
  for (int i = 0; i < n && !bad; ++i) {
    auto arg = win32::narrow(wide[i]);
    if (arg) {
      args.push_back(std::move(*arg));
    } else {
      bad = Error("argument " + std::to_string(i) + " is not valid UTF-16", arg.error());
    }
  }
  ::LocalFree(wide);
  if (bad) return std::unexpected(std::move(*bad));
  return args;
}

namespace {

// The variable's value: nullopt when unset, an error when it is not valid UTF-16.
Result<std::optional<std::string>> readEnv(const std::string& name) {
  // A name that cannot be converted reads as unset.
  auto wideName = win32::widePath(name);
  if (!wideName) return std::optional<std::string>();
  std::wstring value(64, L'\0');
  while (true) {
    ::SetLastError(0);
    DWORD n = ::GetEnvironmentVariableW(wideName->c_str(), value.data(),
                                        static_cast<DWORD>(value.size()));
    if (n == 0) {
      // The last error was reset just before the call, so a zero return with any other error means
      // the variable is set but empty.
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::optional<std::string>();
      return std::optional<std::string>(std::string());
    }
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    // A buffer that is too small makes the call return the size it needs, counting the NUL; the
    // loop then calls again with that size.
    value.resize(n);  // n counts the terminating NUL here
  }
  auto utf8 = win32::narrow(value);
  if (!utf8) return std::unexpected(utf8.error());
  return std::optional<std::string>(std::move(*utf8));
}

}  // namespace

std::optional<std::string> getEnv(const std::string& name) {
  auto value = readEnv(name);
  // A value that is not valid UTF-16 reads as unset here; checkEnvironment is what reports it.
  if (!value) return std::nullopt;
  return *value;
}

std::optional<Error> checkEnvironment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    auto value = readEnv(name);
    if (!value) {
      return Error("environment variable " + std::string(name) + " is not valid UTF-16",
                   value.error());
    }
  }
  return std::nullopt;
}

Result<std::string> workingDirectory() {
  // With no buffer, the call returns the length the path needs, counting the terminating NUL.
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::unexpected(win32::lastError());
  std::wstring buf(n, L'\0');
  DWORD got = ::GetCurrentDirectoryW(n, buf.data());
  // A result of n or more means the directory got longer between the two calls, so the call is
  // treated as failed.
  if (got == 0 || got >= n) return std::unexpected(win32::lastError());
  buf.resize(got);
  return win32::narrow(buf);
}

FileKind fileKind(const std::string& path) {
  auto wide = win32::widePath(path);
  if (!wide) return FileKind::missing;
  DWORD attrs = ::GetFileAttributesW(wide->c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return FileKind::missing;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return FileKind::directory;
  // Every non-directory counts as executable; whether it runs depends on its extension, not on
  // permission bits.
  return FileKind::executable;
}

Result<InputFile> InputFile::open(const std::string& path) {
  auto wide = win32::widePath(path);
  if (!wide) return std::unexpected(wide.error());
  HANDLE h = ::CreateFileW(wide->c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(win32::lastError());
  // Only files on disk: a device or pipe could block the read or never end.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    // The handle is closed before returning, so a rejected device or pipe does not stay open.
    return fail("not a regular file");
  }
  return InputFile(reinterpret_cast<std::intptr_t>(h));
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

InputFile::~InputFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Result<InputFile::Stat> InputFile::stat() const {
  // open admits only files on disk; a directory does not open at all.
  LARGE_INTEGER size{};
  // Kind keeps its default of regular, because open only accepts files on disk.
  if (!::GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size)) {
    return std::unexpected(win32::lastError());
  }
  Stat out;
  out.size = size.QuadPart < 0 ? 0 : static_cast<std::uint64_t>(size.QuadPart);
  return out;
}

Result<std::size_t> InputFile::read(char* buf, std::size_t n) {
  // A request is capped at 1 GiB so that it fits in a DWORD, and a caller asking for more gets a
  // short count back.
  DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buf, chunk, &got, nullptr)) {
    return std::unexpected(win32::lastError());
  }
  return static_cast<std::size_t>(got);
}

}  // namespace platform
}  // namespace lorix
