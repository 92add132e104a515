// Test helper for the Windows end-to-end runs under Wine: starts a program with a changed
// environment and working directory, passes its standard streams through and exits with its
// exit code. Options, before the program:
//   --env NAME=VALUE    set NAME (UTF-8) in the program's environment
//   --unset NAME        remove NAME from it
//   --cwd DIR           the program's working directory
//   --bad-utf16         append an argument holding an unpaired surrogate (U+D800)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::wstring wide(std::string_view s) {
  if (s.empty()) return L"";
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    if (c == L'"')
      out.append(slashes * 2 + 1, L'\\');
    else
      out.append(slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

int fail(const char* what) {
  std::fprintf(stderr, "spawn: %s failed (error %lu)\n", what, ::GetLastError());
  return 125;
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring cwd;
  bool badUtf16 = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--env" && i + 1 < argc) {
      std::string_view kv = argv[++i];
      std::size_t eq = kv.find('=');
      ::SetEnvironmentVariableW(wide(kv.substr(0, eq)).c_str(), wide(kv.substr(eq + 1)).c_str());
    } else if (a == "--unset" && i + 1 < argc) {
      ::SetEnvironmentVariableW(wide(argv[++i]).c_str(), nullptr);
    } else if (a == "--cwd" && i + 1 < argc) {
      cwd = wide(argv[++i]);
    } else if (a == "--bad-utf16") {
      badUtf16 = true;
    } else if (a == "--") {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: spawn [options] [--] PROGRAM [ARG...]\n");
    return 125;
  }
  std::wstring cmd = quote(wide(argv[i]));
  for (int k = i + 1; k < argc; ++k) cmd += L" " + quote(wide(argv[k]));
  if (badUtf16) cmd += std::wstring(L" x") + wchar_t(0xD800) + L"y";

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring program = wide(argv[i]);
  if (!::CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
    return fail("CreateProcessW");
  }
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  return static_cast<int>(code);
}
