// HTTPS GET through libcurl, which is loaded only when the first request is made, so runs
// that never download do not pay for loading it and its TLS stack.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "support/error.h"

namespace lorix {

/// The largest response body accepted; a larger one is an error rather than an allocation.
inline constexpr std::size_t maxBodySize = std::size_t{64} << 20;

struct HttpsSettings {
  /// Trust only the CAs in this PEM file instead of the system's trust store (tests).
  std::string caFile{};
  /// Limit for the whole exchange: connection, redirects, status and body.
  std::chrono::milliseconds timeout{10000};
  /// The shared library to load libcurl from; empty: libcurl's usual names on Linux and on
  /// macOS, tried in turn.
  std::string library{};
};

/// The outcome of an exchange that produced a final response.
struct HttpsResponse {
  long status = 0;
  /// Only for status 200: the body up to and including its first NUL byte.
  std::string body;
};

/// Why a GET failed, and at which stage.
struct HttpsError {
  enum class Stage {
    exchange,  // no final response: name resolution, connection, TLS, time limit, redirects
    body,      // the body of a 200 response could not be read to its end
  };
  Stage stage = Stage::exchange;
  Error error;
};

/// A GET-only HTTPS client. Certificates and host names are always verified; only https is
/// allowed, for the request and for every redirect; at most 9 redirects are followed. All
/// requests of one client reuse one libcurl handle and so its open connections.
class HttpsClient {
 public:
  explicit HttpsClient(HttpsSettings settings = {});
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  /// Sends GET `url`. Fails, with libcurl's message, when no final response arrives or
  /// libcurl cannot be loaded (Stage::exchange), or when the body of a 200 response cannot be
  /// read to its end (Stage::body).
  [[nodiscard]] std::expected<HttpsResponse, HttpsError> get(std::string_view url);

  /// The client that the run's downloads share. Never destroyed, so a signal that ends the
  /// process during a download cannot race its destruction.
  static HttpsClient& shared();

 private:
  struct State;
  HttpsSettings settings_;
  std::unique_ptr<State> state_;  // created with the first request
};

/// Status code and reason phrase, e.g. "404 Not Found"; the bare code when it has no phrase.
std::string statusText(long code);

}  // namespace lorix
