// HTTPS GET through a libcurl loaded at run time. <curl/curl.h> is used for its types and
// constants only; every function is reached through the pointers that dlsym returns.
#include <curl/curl.h>
#include <dlfcn.h>

#include <utility>

#include "readme/https.h"
#include "text/caret.h"

namespace lorix {

using text::caret;

namespace {

// The few libcurl entry points the client calls.
struct CurlApi {
  CURLcode (*globalInit)(long);
  CURL* (*easyInit)();
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  void (*easyCleanup)(CURL*);
};

std::string dlerrorText() {
  const char* e = ::dlerror();
  return caret(e ? e : "unknown error");
}

template <class F>
bool bind(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

// libcurl's names: Linux's, then macOS's.
constexpr const char* curlNames[] = {"libcurl.so.4", "libcurl.4.dylib", "libcurl.dylib"};

// The library stays loaded until the process ends: unloading TLS libraries is not safe.
// When no name loads, the error is that of the first one tried.
Result<CurlApi> loadCurl(const std::string& library) {
  void* lib = nullptr;
  std::string firstError;
  for (const char* name : curlNames) {
    lib = ::dlopen(library.empty() ? name : library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib != nullptr) break;
    if (firstError.empty()) firstError = dlerrorText();
    if (!library.empty()) break;
  }
  if (!lib) return fail("libcurl is not available", Error(firstError));
  CurlApi api{};
  if (!bind(lib, "curl_global_init", api.globalInit) ||
      !bind(lib, "curl_easy_init", api.easyInit) ||
      !bind(lib, "curl_easy_setopt", api.easySetopt) ||
      !bind(lib, "curl_easy_perform", api.easyPerform) ||
      !bind(lib, "curl_easy_getinfo", api.easyGetinfo) ||
      !bind(lib, "curl_easy_strerror", api.easyStrerror) ||
      !bind(lib, "curl_easy_cleanup", api.easyCleanup)) {
    return fail("libcurl is not usable", Error(dlerrorText()));
  }
  if (CURLcode rc = api.globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    return fail("libcurl failed to initialise", Error(caret(api.easyStrerror(rc))));
  }
  return api;
}

// Error pages up to this size are read and dropped rather than cutting the connection.
constexpr std::size_t maxDiscardedBody = 64 << 10;

}  // namespace

// One libcurl handle and the state of the transfer in progress.
struct HttpsClient::State {
  CurlApi api{};
  CURL* handle = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string body;
  bool skipped = false;       // the final status was not 200, so the body was not wanted
  std::size_t discarded = 0;  // bytes of such a body read so far
  bool tooBig = false;        // the body passed maxBodySize
  bool stoppedAtNul = false;  // reading ended at the body's first NUL byte

  ~State() {
    if (handle) api.easyCleanup(handle);
  }

  // Returning less than `size * n` makes libcurl end the transfer with CURLE_WRITE_ERROR.
  static std::size_t onData(char* data, std::size_t size, std::size_t n, void* user) {
    auto& s = *static_cast<State*>(user);
    std::size_t len = size * n;  // size is 1 by libcurl's contract
    long code = 0;
    s.api.easyGetinfo(s.handle, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) {
      // Not wanted, but a short body is read to its end so the connection can be reused.
      s.skipped = true;
      s.discarded += len;
      return s.discarded > maxDiscardedBody ? 0 : len;
    }
    std::string_view chunk(data, len);
    std::size_t nul = chunk.find('\0');
    if (nul != std::string_view::npos) chunk = chunk.substr(0, nul + 1);
    if (chunk.size() > maxBodySize - s.body.size()) {
      s.tooBig = true;
      return 0;
    }
    s.body.append(chunk);
    if (nul != std::string_view::npos) {
      s.stoppedAtNul = true;
      return 0;
    }
    return len;
  }

  std::string message(CURLcode rc) const {
    return caret(errorBuffer[0] ? errorBuffer : api.easyStrerror(rc));
  }

  Result<void> configure(const HttpsSettings& settings) {
    handle = api.easyInit();
    if (!handle) return fail("libcurl could not create a handle");
    auto set = [&](CURLoption opt, auto value) { return api.easySetopt(handle, opt, value); };
    long timeoutMs = static_cast<long>(settings.timeout.count());
    CURLcode rc = CURLE_OK;
    for (CURLcode r : {
             set(CURLOPT_NOSIGNAL, 1L),  // the signal watcher owns the signals
             set(CURLOPT_PROTOCOLS_STR, "https"),
             set(CURLOPT_REDIR_PROTOCOLS_STR, "https"),
             set(CURLOPT_FOLLOWLOCATION, 1L),
             set(CURLOPT_MAXREDIRS, 9L),  // ten requests in one chain at most
             set(CURLOPT_TIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L),
             set(CURLOPT_SSL_VERIFYPEER, 1L),
             set(CURLOPT_SSL_VERIFYHOST, 2L),
             set(CURLOPT_ERRORBUFFER, errorBuffer),
             set(CURLOPT_WRITEFUNCTION, &State::onData),
             set(CURLOPT_WRITEDATA, static_cast<void*>(this)),
             settings.caFile.empty() ? CURLE_OK : set(CURLOPT_CAINFO, settings.caFile.c_str()),
         }) {
      if (r != CURLE_OK && rc == CURLE_OK) rc = r;
    }
    if (rc != CURLE_OK) return fail("libcurl rejected its settings", Error(message(rc)));
    return {};
  }
};

HttpsClient::HttpsClient(HttpsSettings settings) : settings_(std::move(settings)) {}

HttpsClient::~HttpsClient() = default;

std::expected<HttpsResponse, HttpsError> HttpsClient::get(std::string_view url) {
  auto exchangeError = [](Error e) {
    return std::unexpected(HttpsError{HttpsError::Stage::exchange, std::move(e)});
  };
  auto bodyError = [](Error e) {
    return std::unexpected(HttpsError{HttpsError::Stage::body, std::move(e)});
  };
  if (url.find('\0') != std::string_view::npos)
    return exchangeError(Error("URL contains a NUL byte"));
  if (!state_) {
    auto api = loadCurl(settings_.library);
    if (!api) return exchangeError(api.error());
    auto state = std::make_unique<State>();
    state->api = *api;
    if (auto ok = state->configure(settings_); !ok) return exchangeError(ok.error());
    state_ = std::move(state);
  }
  State& s = *state_;
  s.errorBuffer[0] = '\0';
  s.body = std::string();  // drops the storage of an earlier large body too
  s.skipped = s.tooBig = s.stoppedAtNul = false;
  s.discarded = 0;
  std::string target(url);
  if (CURLcode rc = s.api.easySetopt(s.handle, CURLOPT_URL, target.c_str()); rc != CURLE_OK) {
    return exchangeError(Error(s.message(rc)));
  }
  CURLcode rc = s.api.easyPerform(s.handle);
  long code = 0;
  s.api.easyGetinfo(s.handle, CURLINFO_RESPONSE_CODE, &code);

  HttpsResponse response;
  response.status = code;
  bool stoppedByUs = rc == CURLE_WRITE_ERROR && (s.skipped || s.tooBig || s.stoppedAtNul);
  if (rc == CURLE_OK || stoppedByUs) {
    if (s.tooBig) {
      return bodyError(
          Error("response body is larger than " + std::to_string(maxBodySize >> 20) + " MiB"));
    }
    if (code == 200) response.body = std::move(s.body);
    return response;
  }
  // The exchange broke. After the headers of a final response it is that response's body
  // that failed; otherwise no response arrived (a redirect that went wrong included).
  if (code == 200) return bodyError(Error(s.message(rc)));
  if (code >= 200 && (code < 300 || code >= 400)) return response;
  return exchangeError(Error(s.message(rc)));
}

}  // namespace lorix
