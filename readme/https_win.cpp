// HTTPS GET through WinHTTP, the HTTP client of Windows, with the same rules as the libcurl
// client of the POSIX build: one time limit for the whole exchange, https only on every hop,
// at most 9 redirects, verified certificates and host names, a bounded body. Redirects are
// followed here rather than by WinHTTP, so that each hop is checked and counts against the
// time limit.
#include <windows.h>
// <windows.h> first: the other system headers build on it.
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "readme/https.h"
#include "support/win32.h"
#include "text/caret.h"

namespace lorix {

using text::caret;
namespace {

using Clock = std::chrono::steady_clock;

// Error pages up to this size are read and dropped rather than cutting the connection.
constexpr std::size_t maxDiscardedBody = 64 << 10;
// `hop` counts redirects already followed. The redirect met at hop 9 fails, so at most 9 are
// followed, which is 10 requests in one chain.
constexpr int maxRedirects = 9;

// InternetHandle owns one HINTERNET and closes it when destroyed or reset. It cannot be copied,
// and null means no handle is held.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h = nullptr) : h_(h) {}
  ~InternetHandle() {
    if (h_) ::WinHttpCloseHandle(h_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }
  void reset(HINTERNET h) {
    if (h_) ::WinHttpCloseHandle(h_);
    h_ = h;
  }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

// WinHTTP's own messages live in winhttp.dll, not in the system's message table.
std::string winhttpErrorText(DWORD code) {
  // A timeout gets a fixed message. Codes outside WinHTTP's range go to the general system message
  // text.
  if (code == ERROR_WINHTTP_TIMEOUT) return "the operation timed out";
  if (code < WINHTTP_ERROR_BASE || code > WINHTTP_ERROR_LAST) return win32::errorText(code);
  wchar_t* buf = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call allocate `buf`, which must be released with
  // LocalFree afterwards.
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
      ::GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) {
    if (auto utf8 = win32::narrow(std::wstring_view(buf, n))) text = std::move(*utf8);
  }
  if (buf != nullptr) ::LocalFree(buf);
  // Trailing line breaks and spaces are trimmed so the message can sit inside a longer sentence.
  // Empty or unconvertible text falls back to the number.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "WinHTTP error " + std::to_string(code);
  return caret(text);
}

// This reads GetLastError, so it must run directly after the failing call, before any other call
// can overwrite the code.
Error lastHttpError() { return Error(winhttpErrorText(::GetLastError())); }

struct Url {
  std::wstring host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
  std::wstring path;  // path and query
};

// Splits an absolute https URL; anything else is refused.
Result<Url> parseUrl(const std::string& url) {
  // With each length set to -1 and each pointer null, WinHttpCrackUrl returns pointers into
  // `*wide` instead of copies. The fields must therefore be copied out, as below, while `wide` is
  // still alive.
  auto wide = win32::widePath(url);
  if (!wide) return fail("URL is not valid text", wide.error());
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide->c_str(), 0, 0, &parts)) {
    return fail("malformed URL " + caret(url), lastHttpError());
  }
  // Every hop of a redirect chain passes through here, so a redirect to plain http is refused as
  // well.
  if (parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return fail("protocol of " + caret(url) + " is not https");
  }
  Url out;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query is kept with the path because both go into the request line. nPort is the URL's
  // port, or the scheme's default filled in by WinHttpCrackUrl.
  out.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (out.path.empty()) out.path = L"/";
  if (out.host.empty()) return fail("URL " + caret(url) + " names no host");
  return out;
}

// The target of a Location header, made absolute against the URL that answered.
std::string resolveLocation(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  std::size_t schemeEnd = base.find("://");
  std::string scheme = base.substr(0, schemeEnd);
  std::size_t hostEnd = base.find_first_of("/?#", schemeEnd + 3);
  std::string origin = base.substr(0, hostEnd);
  if (location.starts_with("//")) return scheme + ":" + location;
  if (location.starts_with("/")) return origin + location;
  std::string dir = hostEnd == std::string::npos ? origin + "/" : base.substr(0, hostEnd);
  if (hostEnd != std::string::npos) {
    std::string rest = base.substr(hostEnd);
    rest = rest.substr(0, rest.find_first_of("?#"));
    dir += rest.substr(0, rest.rfind('/') + 1);
  }
  return dir + location;
}

// Milliseconds left before the deadline, at least 1 while some are left.
DWORD millisecondsLeft(Clock::time_point deadline) {
  // 0 means the deadline has passed. Any other result is clamped to 0x7fffffff so that it fits the
  // int timeouts set from it.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(left.count());
}

// The four bytes of a dotted IPv4 address; nullopt for anything else.
std::optional<std::array<BYTE, 4>> ipv4(const std::wstring& host) {
  std::array<BYTE, 4> out{};
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= host.size() || host[i] != L'.') return std::nullopt;
      ++i;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    while (i < host.size() && host[i] >= L'0' && host[i] <= L'9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(host[i++] - L'0');
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    out[static_cast<std::size_t>(part)] = static_cast<BYTE>(value);
  }
  if (i != host.size()) return std::nullopt;
  return out;
}

// Whether the certificate's subject alternative names hold the IP address `ip`.
bool hasIpAddress(PCCERT_CONTEXT cert, const std::array<BYTE, 4>& ip) {
  // With no subject alternative name extension there is nothing to match. The decoded list is
  // allocated by CryptDecodeObjectEx and released with LocalFree.
  PCERT_EXTENSION ext = ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension,
                                            cert->pCertInfo->rgExtension);
  if (!ext) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData,
                             ext->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& e = names->rgAltEntry[i];
    // Only IPv4 entries of exactly four bytes can match.
    found = e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && e.IPAddress.cbData == 4 &&
            std::equal(ip.begin(), ip.end(), e.IPAddress.pbData);
  }
  ::LocalFree(names);
  return found;
}

// The trust anchor a test build hands the client: one CA certificate in a PEM file.
class TestTrust {
 public:
  TestTrust() = default;
  ~TestTrust() {
    if (ca_) ::CertFreeCertificateContext(ca_);
    if (store_) ::CertCloseStore(store_, 0);
  }
  TestTrust(const TestTrust&) = delete;
  TestTrust& operator=(const TestTrust&) = delete;

  // A single ReadFile reads at most the first 64 KiB of the file. The first CryptStringToBinaryA
  // call only measures the decoded size, and the second one fills `der`.
  Result<void> load(const std::string& pemFile) {
    auto wide = win32::widePath(pemFile);
    if (!wide) return std::unexpected(wide.error());
    HANDLE f = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return fail("cannot open CA file", win32::lastError());
    std::string pem(1 << 16, '\0');
    DWORD got = 0;
    BOOL ok = ::ReadFile(f, pem.data(), static_cast<DWORD>(pem.size()), &got, nullptr);
    ::CloseHandle(f);
    if (!ok) return fail("cannot read CA file", win32::lastError());
    pem.resize(got);
    DWORD derSize = 0;
    if (!::CryptStringToBinaryA(pem.data(), got, CRYPT_STRING_BASE64HEADER, nullptr, &derSize,
                                nullptr, nullptr)) {
      return fail("CA file holds no PEM certificate");
    }
    std::vector<BYTE> der(derSize);
    ::CryptStringToBinaryA(pem.data(), got, CRYPT_STRING_BASE64HEADER, der.data(), &derSize,
                           nullptr, nullptr);
    ca_ = ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), derSize);
    if (!ca_) return fail("CA file holds no certificate", win32::lastError());
    // The memory store holds just the CA and is passed to chain building as an extra store.
    store_ = ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (!store_ ||
        !::CertAddCertificateContextToStore(store_, ca_, CERT_STORE_ADD_ALWAYS, nullptr)) {
      return fail("cannot hold the CA certificate", win32::lastError());
    }
    return {};
  }

  explicit operator bool() const { return ca_ != nullptr; }

  // The server's chain must end in the test CA, be valid now and name `host`.
  Result<void> verify(HINTERNET request, const std::wstring& host) const {
    // The server certificate exists only after the TLS handshake, so this must run after
    // WinHttpSendRequest.
    PCCERT_CONTEXT server = nullptr;
    DWORD size = sizeof server;
    if (!::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) ||
        !server) {
      return fail("no server certificate");
    }
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    BOOL built =
        ::CertGetCertificateChain(nullptr, server, nullptr, store_, &para, 0, nullptr, &chain);
    ::CertFreeCertificateContext(server);
    if (!built || !chain) return fail("certificate verify failed", win32::lastError());
    bool anchored = false;
    // The chain is anchored when its last element is the loaded CA certificate itself.
    if (chain->cChain > 0 && chain->rgpChain[0]->cElement > 0) {
      const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
      PCCERT_CONTEXT top = simple->rgpElement[simple->cElement - 1]->pCertContext;
      anchored = ::CertCompareCertificate(X509_ASN_ENCODING, top->pCertInfo, ca_->pCertInfo);
    }
    // An IP address is matched against the certificate's IP entries here: the SSL policy of
    // Wine's crypt32 knows only DNS names. A DNS name is left to the policy.
    auto ip = ipv4(host);
    std::wstring name = host;
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // The test CA is not among the system roots, so an unknown root is ignored here and checked
    // through `anchored` instead. For an IP host, no server name is given to the policy.
    ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;  // the anchor is checked above
    ssl.pwszServerName = ip ? nullptr : name.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    BOOL checked =
        ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status);
    // The leaf certificate is read from the chain before the chain is freed. Every result needed
    // afterwards is computed before CertFreeCertificateChain.
    bool ipMatches = ip && hasIpAddress(chain->rgpChain[0]->rgpElement[0]->pCertContext, *ip);
    ::CertFreeCertificateChain(chain);
    if (!anchored) return fail("certificate verify failed: not issued by the trusted CA");
    if (!checked || status.dwError != 0) {
      return fail("certificate verify failed", Error(win32::errorText(status.dwError)));
    }
    if (ip && !ipMatches)
      return fail("certificate verify failed: not issued for " +
                  caret(std::string(host.begin(), host.end())));
    return {};
  }

 private:
  PCCERT_CONTEXT ca_ = nullptr;
  HCERTSTORE store_ = nullptr;
};

// The first query, with a null buffer, fails with ERROR_INSUFFICIENT_BUFFER and reports the size
// in bytes. Any other outcome, such as a missing header, gives "". After the second query, `size`
// excludes the terminator.
std::string headerText(HINTERNET request, DWORD query) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return "";
  std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
  if (!::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, buf.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return "";
  }
  buf.resize(size / sizeof(wchar_t));
  auto text = win32::narrow(buf);
  return text ? *text : "";
}

}  // namespace

// State is created on the first get and reused by later calls: the session, and the CA loaded
// once.
struct HttpsClient::State {
  InternetHandle session;
  TestTrust trust;
};

HttpsClient::HttpsClient(HttpsSettings settings) : settings_(std::move(settings)) {}

HttpsClient::~HttpsClient() = default;

std::expected<HttpsResponse, HttpsError> HttpsClient::get(std::string_view url) {
  // The exchange fails as a whole when no final response arrives; a 200 response whose body
  // cannot be read to its end sets bodyError.
  std::optional<Error> bodyError;
  // A failure returned from this lambda becomes Stage::exchange. A 200 response whose body fails
  // instead returns normally and records bodyError, which becomes Stage::body below.
  auto exchange = [&]() -> Result<HttpsResponse> {
    if (url.find('\0') != std::string_view::npos) return fail("URL contains a NUL byte");
    // There is one deadline per call, shared by every hop, every connection and the body reads.
    const auto deadline = Clock::now() + settings_.timeout;
    // When WinHttpOpen or the CA load fails, state_ stays empty, so the next call tries again.
    if (!state_) {
      auto state = std::make_unique<State>();
      // No user agent and no proxy discovery beyond the system's settings; no extra headers.
      state->session.reset(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                         WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
      if (!state->session) return fail("WinHTTP is not available", lastHttpError());
      if (!settings_.caFile.empty()) {
        if (auto ok = state->trust.load(settings_.caFile); !ok) return std::unexpected(ok.error());
      }
      state_ = std::move(state);
    }
    State& s = *state_;
    auto timedOut = [&] {
      return fail("operation timed out after " + std::to_string(settings_.timeout.count()) +
                  " milliseconds");
    };

    std::string current(url);
    // Each hop opens its own connection and request. Both close when the iteration ends, through
    // continue or return.
    for (int hop = 0;; ++hop) {
      auto target = parseUrl(current);
      if (!target) return std::unexpected(target.error());
      DWORD left = millisecondsLeft(deadline);
      if (left == 0) return timedOut();
      InternetHandle connection(
          ::WinHttpConnect(s.session.get(), target->host.c_str(), target->port, 0));
      if (!connection) return std::unexpected(lastHttpError());
      InternetHandle request(::WinHttpOpenRequest(
          connection.get(), L"GET", target->path.c_str(), nullptr, WINHTTP_NO_REFERER,
          WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
      if (!request) return std::unexpected(lastHttpError());
      // With WinHTTP's own redirects turned off, each 3xx comes back here so its target can be
      // checked.
      DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
      ::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
      DWORD noCookies = WINHTTP_DISABLE_COOKIES;
      ::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noCookies,
                         sizeof noCookies);
      // With a test CA, WinHTTP's root and name checks are turned off, and TestTrust::verify
      // performs them after the send.
      if (s.trust) {
        // Checked against the test CA, and the name against the certificate, below.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
        ::WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
      }
      // Before each blocking step, the timeouts are reset to the time left, so the whole chain
      // keeps to one limit.
      int ms = static_cast<int>(left);
      ::WinHttpSetTimeouts(request.get(), ms, ms, ms, ms);
      if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
        if (::GetLastError() == ERROR_WINHTTP_TIMEOUT) return timedOut();
        return std::unexpected(lastHttpError());
      }
      if (s.trust) {
        if (auto ok = s.trust.verify(request.get(), target->host); !ok) {
          return std::unexpected(ok.error());
        }
      }
      left = millisecondsLeft(deadline);
      if (left == 0) return timedOut();
      ms = static_cast<int>(left);
      ::WinHttpSetTimeouts(request.get(), ms, ms, ms, ms);
      if (!::WinHttpReceiveResponse(request.get(), nullptr)) {
        if (::GetLastError() == ERROR_WINHTTP_TIMEOUT) return timedOut();
        return std::unexpected(lastHttpError());
      }
      DWORD code = 0;
      DWORD size = sizeof code;
      if (!::WinHttpQueryHeaders(
              request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
              WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::unexpected(lastHttpError());
      }
      // A redirect status without a Location header is not followed; that response is returned as
      // the final one.
      bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
      if (redirect) {
        std::string location = headerText(request.get(), WINHTTP_QUERY_LOCATION);
        if (!location.empty()) {
          if (hop >= maxRedirects) {
            return fail("Maximum (" + std::to_string(maxRedirects) + ") redirects followed");
          }
          current = resolveLocation(current, location);
          continue;
        }
      }
      // An informational status here is not a final response, so the exchange fails.
      if (code < 200) return fail("unexpected informational response " + std::to_string(code));

      // The final response: keep a 200's body, read and drop a short one of any other status.
      HttpsResponse response;
      response.status = static_cast<long>(code);
      std::string body;
      std::size_t discarded = 0;
      char buf[16384];
      while (true) {
        left = millisecondsLeft(deadline);
        if (left == 0) {
          // Running out of time while reading the body is an error only for a 200. A response with
          // another status is still returned.
          if (code == 200) bodyError = Error(timedOut().error());
          break;
        }
        ms = static_cast<int>(left);
        ::WinHttpSetTimeouts(request.get(), ms, ms, ms, ms);
        DWORD got = 0;
        if (!::WinHttpReadData(request.get(), buf, sizeof buf, &got)) {
          if (code == 200) {
            bodyError = ::GetLastError() == ERROR_WINHTTP_TIMEOUT ? Error(timedOut().error())
                                                                  : lastHttpError();
          }
          break;
        }
        if (got == 0) break;
        // A body that is not wanted is read and dropped until it passes 64 KiB; then reading
        // stops.
        if (code != 200) {
          discarded += got;
          if (discarded > maxDiscardedBody) break;
          continue;
        }
        std::string_view chunk(buf, got);
        std::size_t nul = chunk.find('\0');
        // The first NUL byte is kept, and reading stops after it. The size check cannot underflow,
        // because body.size() never exceeds maxBodySize.
        if (nul != std::string_view::npos) chunk = chunk.substr(0, nul + 1);
        if (chunk.size() > maxBodySize - body.size()) {
          bodyError =
              Error("response body is larger than " + std::to_string(maxBodySize >> 20) + " MiB");
          break;
        }
        body.append(chunk);
        if (nul != std::string_view::npos) break;
      }
      // A body is returned only for a 200 read to its end. Any other status returns an empty body.
      if (code == 200 && !bodyError) response.body = std::move(body);
      return response;
    }
  };
  auto response = exchange();
  // An exchange failure is reported before any body error, and a body error outranks a response
  // that did arrive.
  if (!response) return std::unexpected(HttpsError{HttpsError::Stage::exchange, response.error()});
  if (bodyError) return std::unexpected(HttpsError{HttpsError::Stage::body, std::move(*bodyError)});
  return std::move(*response);
}

}  // namespace lorix
