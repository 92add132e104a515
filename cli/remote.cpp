// Downloading a README from the code-hosting service that an import path names.
#include <cstdlib>

#include "cli/config.h"
#include "cli/readme.h"
#include "text/caret.h"

namespace lorix {

using text::caret;

namespace {

// Normal builds always return the configured raw host.
std::string_view primaryRawHost() {
#ifdef LORIX_TEST_HOOKS
  // Test builds only: the raw-file host becomes the test server.
  if (const char* host = std::getenv("LORIX_TEST_PRIMARY_RAW_HOST")) return host;
#endif
  return config::primaryRawHost;
}

// Whether `p` names something on `host`: the domain followed by "/".
bool onHost(std::string_view p, std::string_view host) {
  // Matches only a whole first segment: with host "h.io", "h.io/x" matches, while "h.iox/y" and a
  // bare "h.io" do not.
  return p.size() > host.size() && p.starts_with(host) && p[host.size()] == '/';
}

}  // namespace

// Example: "a/b@v1/c" gives "a/b", cutting the rest of the path too. "@v1" is kept whole, because
// its "@" is at index 0.
std::string stripModVersion(std::string_view path) {
  std::size_t at = path.find('@');
  if (at == std::string_view::npos || at == 0) return std::string(path);
  return std::string(path.substr(0, at));
}

std::string getReadmeURL(std::string_view src) {
  std::string p(src);
  // Backslashes become slashes before the slashes at both ends are trimmed.
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  std::size_t first = p.find_first_not_of('/');
  if (first == std::string::npos) {
    p.clear();
  } else {
    p = p.substr(first, p.find_last_not_of('/') - first + 1);
  }
  // Shorter paths keep the plain shape even on the two services.
  constexpr std::size_t minHostedLength = 19;
  std::string_view primary = config::primaryHost;
  if (p.size() >= minHostedLength && onHost(p, primary)) {
    std::string url = "https://";
    url += primaryRawHost();
    url += '/';
    url += std::string_view(p).substr(primary.size() + 1);
    url += "/master/";
    return url;
  }
  if (p.size() >= minHostedLength && onHost(p, config::secondaryHost)) {
    // The secondary host keeps its own name and path, with "/raw/master/" appended.
    return "https://" + p + "/raw/master/";
  }
  return "https://" + p + "/";
}

Result<std::string> httpGetReadme(std::string_view url, HttpsClient& client) {
  auto response = client.get(url);
  if (!response) {
    return fail("failed downloading the README from " + caret(url), response.error());
  }
  // Any status other than 200 is a failure, including other 2xx codes.
  if (response->status != 200) {
    return fail("HTTP GET returned " + statusText(response->status) + " for URL " + caret(url));
  }
  // A 200 response whose body could not be read in full is still a failure.
  if (response->bodyError) {
    return fail("error reading README from HTTP response", *response->bodyError);
  }
  return std::move(response->body);
}

Result<Readme> findRemoteReadme(std::string_view src, HttpsClient& client) {
  if (src.size() > maxImportPathLength) {
    return fail("failed to retrieve README", Error(importPathTooLong(src)));
  }
  std::optional<Error> last;
  // Example: "a/b@v1" strips to "a/b", giving prefixes "a/b" then "a". Each prefix tries every
  // name, so at most eight requests are made.
  for (const std::string& prefix : sources(stripModVersion(src))) {
    std::string base = getReadmeURL(prefix);
    for (std::string_view name : names) {
      auto body = httpGetReadme(base + std::string(name), client);
      if (body) return Readme{std::move(*body), std::move(base)};
      // Only the last request's error survives as the cause.
      last = std::move(body.error());
    }
  }
  if (!last) return fail("failed to retrieve README");  // unreachable: one prefix at least
  return fail("failed to retrieve README", std::move(*last));
}

}  // namespace lorix
