// Downloading a README from the code-hosting service that an import path names.
#include "readme/readme.h"
#include "support/gopath.h"
#include "text/caret.h"

// The hosts are build-time settings (see the top-level CMakeLists.txt).
#ifndef LORIX_PRIMARY_HOST
#error "LORIX_PRIMARY_HOST, LORIX_PRIMARY_RAW_HOST and LORIX_SECONDARY_HOST must be defined"
#endif

namespace lorix {

using text::caret;
namespace {

// Whether `p` names something on `host`: the domain followed by "/".
bool onHost(std::string_view p, std::string_view host) {
  return p.size() > host.size() && p.starts_with(host) && p[host.size()] == '/';
}

// Whether `s` can stand as one element of a raw-file URL without changing what it names.
bool isUrlElement(std::string_view s) {
  if (s.empty() || s == "." || s == "..") return false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '?' || c == '#' || c == '%' || c == '\\') return false;
  }
  return true;
}

// Whether `suffix` is "/vN" with N >= 2 and no leading zero: a major-version module path.
bool isMajorSuffix(std::string_view suffix) {
  if (suffix.size() < 3 || suffix[0] != '/' || suffix[1] != 'v') return false;
  std::string_view n = suffix.substr(2);
  if (n[0] == '0' || (n.size() == 1 && n[0] == '1')) return false;
  for (char c : n) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The refs of the primary host's fallback for `project` (host/owner/project): the main
// module's release tag when the module is the project (or a major version of it), then HEAD,
// which the raw-file host resolves to the default branch, whatever its name.
std::vector<std::string> fallbackRefs(std::string_view project,
                                      const std::optional<MainModule>& module) {
  std::vector<std::string> refs;
  if (module && (module->path == project ||
                 (module->path.starts_with(project) &&
                  isMajorSuffix(std::string_view(module->path).substr(project.size()))))) {
    std::string_view tag = module->version;
    if (tag.ends_with("+incompatible")) tag.remove_suffix(std::string_view("+incompatible").size());
    bool release = tag.size() > 1 && tag.front() == 'v' && !isPseudoVersion(module->version);
    for (char c : tag) {
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                c == '.' || c == '-';
      release = release && ok;
    }
    if (release) refs.emplace_back(tag);
  }
  refs.emplace_back("HEAD");
  return refs;
}

}  // namespace

const RemoteHosts& RemoteHosts::builtin() {
  static const RemoteHosts hosts{LORIX_PRIMARY_HOST, LORIX_PRIMARY_RAW_HOST, LORIX_SECONDARY_HOST};
  return hosts;
}

std::string stripModVersion(std::string_view path) {
  std::size_t at = path.find('@');
  if (at == std::string_view::npos || at == 0) return std::string(path);
  return std::string(path.substr(0, at));
}

std::string getReadmeURL(std::string_view src, const RemoteHosts& hosts) {
  std::string p(src);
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
  std::string_view primary = hosts.primaryHost;
  if (p.size() >= minHostedLength && onHost(p, primary)) {
    std::string url = "https://";
    url += hosts.primaryRawHost;
    url += '/';
    url += std::string_view(p).substr(primary.size() + 1);
    url += "/master/";
    return url;
  }
  if (p.size() >= minHostedLength && onHost(p, hosts.secondaryHost)) {
    return "https://" + p + "/raw/master/";
  }
  return "https://" + p + "/";
}

Result<std::string> httpGetReadme(std::string_view url, HttpsClient& client) {
  auto response = client.get(url);
  if (!response) {
    if (response.error().stage == HttpsError::Stage::body) {
      return fail("error reading README from HTTP response", std::move(response.error().error));
    }
    return fail("failed downloading the README from " + caret(url),
                std::move(response.error().error));
  }
  if (response->status != 200) {
    return fail("HTTP GET returned " + statusText(response->status) + " for URL " + caret(url));
  }
  return std::move(response->body);
}

Result<Readme> findRemoteReadme(std::string_view src, const std::optional<MainModule>& module,
                                const ReadmeHost& host) {
  if (src.size() > maxImportPathLength) {
    return fail("failed to retrieve README", Error(importPathTooLong(src)));
  }
  const std::string path = stripModVersion(src);
  const std::vector<std::string> prefixes = sources(path);
  if (prefixes.size() > maxRemoteElements) {
    return fail("failed to retrieve README",
                Error("import path has " + std::to_string(prefixes.size()) +
                      " elements, more than " + std::to_string(maxRemoteElements)));
  }
  HttpsClient& client = host.httpsClient();
  auto get = [&](const std::string& url) {
    if (host.fetching) host.fetching(url);
    return httpGetReadme(url, client);
  };
  std::optional<Error> last;
  for (const std::string& prefix : prefixes) {
    std::string base = getReadmeURL(prefix, host.hosts);
    for (std::string_view name : names) {
      auto body = get(base + std::string(name));
      if (body) return Readme{std::move(*body), std::move(base)};
      last = std::move(body.error());
    }
  }
  // The walk above asks for the "master" branch. On the primary host, try the release the
  // executable was built from and the default branch, whatever its name; what goes wrong
  // here is not reported, so the error stays the walk's.
  std::vector<std::string> elems = splitList(prefixes.front(), '/');
  if (elems.size() >= 3 && elems[0] == host.hosts.primaryHost && isUrlElement(elems[1]) &&
      isUrlElement(elems[2])) {
    const std::string ownerProject = elems[1] + "/" + elems[2];
    for (const std::string& ref : fallbackRefs(elems[0] + "/" + ownerProject, module)) {
      std::string base =
          "https://" + host.hosts.primaryRawHost + "/" + ownerProject + "/" + ref + "/";
      for (std::string_view name : names) {
        if (auto body = get(base + std::string(name))) {
          return Readme{std::move(*body), std::move(base)};
        }
      }
    }
  }
  if (!last) return fail("failed to retrieve README");  // unreachable: one prefix at least
  return fail("failed to retrieve README", std::move(*last));
}

}  // namespace lorix
