// README download: URL rules, and real HTTPS exchanges with the test server on 127.0.0.1.
#include <gtest/gtest.h>

#include "readme/readme.h"
#include "tests/readme/test_server.h"

namespace lorix {
namespace {

using testing::TempDir;
using testing::TestServer;

TEST(GetReadmeURLTest, ThreeShapes) {
  const RemoteHosts& hosts = RemoteHosts::builtin();
  const std::string h1 = hosts.primaryHost, r1 = hosts.primaryRawHost, h2 = hosts.secondaryHost;
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {h1 + "/owner/project", "https://" + r1 + "/owner/project/master/"},
      {h1 + "/owner/project/cmd/tool", "https://" + r1 + "/owner/project/cmd/tool/master/"},
      {"/" + h1 + "/owner/project//", "https://" + r1 + "/owner/project/master/"},
      {"\\" + h1 + "\\owner\\project\\", "https://" + r1 + "/owner/project/master/"},
      {h2 + "/owner/project", "https://" + h2 + "/owner/project/raw/master/"},
      {"example.org/x/y", "https://example.org/x/y/"},
      {h1, "https://" + h1 + "/"},
      {h1 + "/ab", "https://" + h1 + "/ab/"},                          // shorter than 19 bytes
      {h1 + "x/owner/project", "https://" + h1 + "x/owner/project/"},  // not the domain
      {"", "https:///"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(getReadmeURL(c.in), c.want);
  }
}

// Everything from the first '@' on is dropped. When '@' is the first byte, the input comes back
// whole.
TEST(StripModVersionTest, CutsAtTheFirstAt) {
  struct Case {
    const char *in, *want;
  };
  const Case cases[] = {
      {"d/o/p@v1.2.3/cmd/tool", "d/o/p"},
      {"d/o/p@v1@v2", "d/o/p"},
      {"d/o/p", "d/o/p"},
      {"@v1/x", "@v1/x"},  // "@" first: unchanged
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(stripModVersion(c.in), c.want);
  }
}

// A code is followed by its reason phrase when one is known; otherwise it stands alone, as 599
// does.
TEST(StatusTextTest, CodeAndReasonPhrase) {
  EXPECT_EQ(statusText(404), "404 Not Found");
  EXPECT_EQ(statusText(203), "203 Non-Authoritative Information");
  EXPECT_EQ(statusText(599), "599");
}

// The error names the URL, then gives the loader's message for the library it could not open.
TEST(HttpsClientTest, MissingLibcurlIsAClearError) {
  HttpsClient client({.library = "libcurl-missing.so.0"});
  auto got = httpGetReadme("https://127.0.0.1:1/README.md", client);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text().starts_with(
      "failed downloading the README from https://127.0.0.1:1/README.md: libcurl is not "
      "available: libcurl-missing.so.0: cannot open shared object file"))
      << got.error().text();
}

// "h.example/" is 10 bytes, so the path is 4106 bytes, 10 more than the 4096 the message names as
// maxImportPathLength. findReadme adds only its own prefix to the same error.
TEST(FindReadmeTest, OverlongImportPathIsRefusedBeforeAnyWork) {
  // A client that cannot load libcurl shows that no request was attempted.
  HttpsClient client({.library = "libcurl-missing.so.0"});
  std::string src = "h.example/" + std::string(maxImportPathLength, 'a');
  ReadmeHost host = testing::hostWithEnv({});
  host.client = &client;
  auto got = findReadme(src, {}, host);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "Did not find a readme locally nor in the remote repository: failed to retrieve "
            "README: import path of 4106 bytes is longer than 4096");
  EXPECT_EQ(findLocalReadme(src, host).error().text(),
            "import path of 4106 bytes is longer than 4096");
}

class RemoteReadmeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::unsetProxies();
    std::string why;
    server_ = TestServer::start(why).release();
    if (!server_) why_ = new std::string(why);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // gtest builds the message only when the assertion fails, which is the only case in which why_
    // is set.
    ASSERT_NE(server_, nullptr) << *why_;
    // The server keeps its request log across tests, so each test starts from an empty list.
    server_->clearRequests();
  }
  static const TestServer& server() { return *server_; }
  // Settings that trust the test server's own CA, so its certificate verifies.
  HttpsSettings trusting() { return {.caFile = server_->caFile()}; }

  static inline TestServer* server_ = nullptr;
  static inline std::string* why_ = nullptr;
};

TEST_F(RemoteReadmeTest, FoundUnderTheThirdPrefix) {
  server().put("owner/project/README.md", "# remote\n");
  HttpsClient client(trusting());
  const std::string host = server().hostPort();
  ReadmeHost rh = testing::hostWithEnv({});
  rh.client = &client;
  auto got = findRemoteReadme(host + "/owner/project/cmd/tool", {}, rh);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "# remote\n");
  // The source is the directory URL the name was joined to, not the file's URL.
  EXPECT_EQ(got->source, "https://" + host + "/owner/project/");
  EXPECT_EQ(server().requests(), (std::vector<std::string>{
                                     "/owner/project/cmd/tool/README.md",
                                     "/owner/project/cmd/tool/README",
                                     "/owner/project/cmd/tool/README.txt",
                                     "/owner/project/cmd/tool/README.markdown",
                                     "/owner/project/cmd/README.md",
                                     "/owner/project/cmd/README",
                                     "/owner/project/cmd/README.txt",
                                     "/owner/project/cmd/README.markdown",
                                     "/owner/project/README.md",
                                 }));

  // The module version and what follows it go before any prefix is formed.
  server().clearRequests();
  got = findRemoteReadme(host + "/owner/project@v1.0.0/cmd/tool", {}, rh);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(server().requests(), std::vector<std::string>{"/owner/project/README.md"});
}

// Three prefixes (host/nobody/nothing, host/nobody and host) times four names give twelve
// requests. The error is the one from the last request, README.markdown at the bare host.
TEST_F(RemoteReadmeTest, NotFoundAnywhereKeepsTheLastError) {
  HttpsClient client(trusting());
  const std::string host = server().hostPort();
  ReadmeHost rh = testing::hostWithEnv({});
  rh.client = &client;
  auto got = findRemoteReadme(host + "/nobody/nothing", {}, rh);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "failed to retrieve README: HTTP GET returned 404 Not Found for URL https://" + host +
                "/README.markdown");
  EXPECT_EQ(server().requests().size(), 3u * 4u);
  EXPECT_EQ(server().connections(), 1u);  // one handle, one kept-alive connection
}

// The primary host's fallback, with the test server as the primary host (so that every
// request of the walk stays on it) and its "/raw" folder as the raw-file host.
class FallbackTest : public RemoteReadmeTest {
 protected:
  // A fatal failure in the base SetUp only returns from that function. This check stops here as
  // well, before a null server is used.
  void SetUp() override {
    RemoteReadmeTest::SetUp();
    if (HasFatalFailure()) return;
    client_ = std::make_unique<HttpsClient>(trusting());
    host_ = testing::hostWithEnv({});
    host_.client = client_.get();
    h_ = server().hostPort();
    // The test server is the primary host and its /raw folder is the raw-file host, so both the
    // walk and the fallback reach it. The secondary host is a reserved .invalid name.
    host_.hosts = {h_, h_ + "/raw", "secondary.invalid"};
    // The server's files outlive a test: each test has an owner of its own.
    o_ = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
  }
  // The requests of the walk over H/owner/project/cmd/tool that fails everywhere.
  std::vector<std::string> walk() const {
    std::vector<std::string> out;
    const std::string r = "/raw/" + o_;
    for (const std::string& base : {r + "project/cmd/tool/master/", r + "project/cmd/master/",
                                    r + "project/master/", r + "master/", std::string("/")}) {
      for (std::string_view name : names) out.push_back(base + std::string(name));
    }
    return out;
  }
  std::vector<std::string> afterWalk() const {
    std::vector<std::string> all = server().requests();
    // Fewer requests than the walk means the walk was cut short. The empty result then makes the
    // caller's comparison fail.
    if (all.size() < walk().size()) return {};
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + walk().size()), walk());
    return {all.begin() + walk().size(), all.end()};
  }

  std::unique_ptr<HttpsClient> client_;
  ReadmeHost host_;
  std::string h_;
  std::string o_;
};

// With no README under master anywhere, the fallback asks HEAD at the repository formed from the
// first three elements of the import path. It finds the default branch's file under the first
// name.
TEST_F(FallbackTest, DefaultBranchWhenMasterIsMissing) {
  server().put("raw/" + o_ + "project/HEAD/README.md", "default branch\n");
  auto got = findRemoteReadme(h_ + "/" + o_ + "project/cmd/tool", {}, host_);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "default branch\n");
  EXPECT_EQ(got->source, "https://" + h_ + "/raw/" + o_ + "project/HEAD/");
  EXPECT_EQ(afterWalk(), std::vector<std::string>{"/raw/" + o_ + "project/HEAD/README.md"});

  // "master" still wins when it has one, and then nothing else is asked for.
  server().put("raw/" + o_ + "project/master/README.md", "master\n");
  server().clearRequests();
  // The import path is the project itself, so the first request, README.md under master, is
  // answered and no fallback follows.
  got = findRemoteReadme(h_ + "/" + o_ + "project", {}, host_);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->source, "https://" + h_ + "/raw/" + o_ + "project/master/");
  EXPECT_EQ(server().requests().size(), 1u);
}

// When the main module is this project at a release version, the release tag is asked before HEAD.
// Trace for the release case: v1.4.2/README.md and v1.4.2/README miss and README.txt hits, so
// three requests follow the walk. +incompatible is cut from the tag, a /v3 module still reads the
// repository root, and a pseudo-version, another module or (devel) leave HEAD only.
TEST_F(FallbackTest, ReleaseTagBeforeHead) {
  server().put("raw/" + o_ + "project/HEAD/README.md", "default branch\n");
  server().put("raw/" + o_ + "project/v1.4.2/README.txt", "release\n");
  server().put("raw/" + o_ + "project/v2.0.0/README.md", "incompatible release\n");
  server().put("raw/" + o_ + "project/v3.1.0/README.md", "major version 3\n");
  const std::string p = h_ + "/" + o_ + "project";
  struct Case {
    const char* name;
    std::string src;
    MainModule module;
    std::string text;
    std::vector<std::string> asked;  // after the walk
  };
  const std::string tag = "/raw/" + o_ + "project/v1.4.2/";
  const std::string head = "/raw/" + o_ + "project/HEAD/";
  const Case cases[] = {
      {"release",
       p + "/cmd/tool",
       {p, "v1.4.2"},
       "release\n",
       {tag + "README.md", tag + "README", tag + "README.txt"}},
      {"+incompatible dropped",
       p + "/cmd/tool",
       {p, "v2.0.0+incompatible"},
       "incompatible release\n",
       {"/raw/" + o_ + "project/v2.0.0/README.md"}},
      {"major-version module",
       p + "/v3/cmd/tool",
       {p + "/v3", "v3.1.0"},
       "major version 3\n",
       {"/raw/" + o_ + "project/v3.1.0/README.md"}},
      {"pseudo-version: HEAD only",
       p + "/cmd/tool",
       {p, "v0.0.0-20230102150405-abcdefabcdef"},
       "default branch\n",
       {head + "README.md"}},
      {"another module's version: HEAD only",
       p + "/cmd/tool",
       {h_ + "/" + o_ + "other", "v1.4.2"},
       "default branch\n",
       {head + "README.md"}},
      {"build from a checkout: HEAD only",
       p + "/cmd/tool",
       {p, "(devel)"},
       "default branch\n",
       {head + "README.md"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().clearRequests();
    auto got = findRemoteReadme(c.src, c.module, host_);
    ASSERT_TRUE(got.has_value()) << got.error().text();
    EXPECT_EQ(got->text, c.text);
    std::vector<std::string> all = server().requests();
    // This guards the iterator subtraction below. Only the last requests, those made after the
    // walk, are compared.
    ASSERT_GE(all.size(), c.asked.size());
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(c.asked.size()), all.end()),
              c.asked);
  }
}

// The walk fails, then the tag and HEAD fail with four names each. The error reported is the
// walk's, from its last candidate, and not one from the fallback.
TEST_F(FallbackTest, FailureKeepsTheWalksErrorAndStaysBounded) {
  const MainModule module{h_ + "/" + o_ + "project", "v1.4.2"};
  auto got = findRemoteReadme(h_ + "/" + o_ + "project/cmd/tool", module, host_);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "failed to retrieve README: HTTP GET returned 404 Not Found for "
            "URL https://" +
                h_ + "/README.markdown");
  std::vector<std::string> extra = afterWalk();
  EXPECT_EQ(extra.size(), 8u);  // release tag and HEAD, four names each
  EXPECT_EQ(extra.front(), "/raw/" + o_ + "project/v1.4.2/README.md");
  EXPECT_EQ(extra.back(), "/raw/" + o_ + "project/HEAD/README.markdown");

  // Not on the primary host: no fallback at all.
  server().clearRequests();
  ReadmeHost other = host_;
  // h_ is no longer the primary host, so the path maps to plain URLs on it. That gives three
  // prefixes times four names and nothing after.
  other.hosts.primaryHost = "primary.invalid";
  got = findRemoteReadme(h_ + "/" + o_ + "project", module, other);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(server().requests().size(), 3u * 4u);
}

// The host plus fifteen e's make 16 elements, which is still searched. README.md at host/e answers
// once the longer prefixes miss.
TEST_F(RemoteReadmeTest, TooManyElementsAreRefusedBeforeAnyRequest) {
  HttpsClient client(trusting());
  ReadmeHost rh = testing::hostWithEnv({});
  rh.client = &client;
  std::string src = server().hostPort();
  for (int i = 0; i < 15; ++i) src += "/e";
  server().put("e/README.md", "found\n");
  auto got = findRemoteReadme(src, {}, rh);  // 16 elements: searched
  ASSERT_TRUE(got.has_value()) << got.error().text();
  server().clearRequests();
  // The version and what follows it are cut first, which leaves 17 elements, so the search fails
  // before any request.
  got = findRemoteReadme(src + "/e@v1.0.0/x/y", {}, rh);  // 17 before the version
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "failed to retrieve README: import path has 17 elements, more than 16");
  EXPECT_TRUE(server().requests().empty());
}

// Each path asks the test server for one behaviour. Nine redirects end at the file and ten fail,
// and a redirect to plain HTTP fails. 203 is refused like 404. A NUL inside the body is kept. A
// cut transfer and a body over 64 MiB both fail while the body is read.
TEST_F(RemoteReadmeTest, Exchanges) {
  server().put("ok.md", "fine\n");
  // 65 MiB through a sanitizer build on a busy machine can take longer than the usual limit.
  HttpsClient client({.caFile = server().caFile(), .timeout = std::chrono::seconds(120)});
  struct Case {
    std::string path;
    std::optional<std::string> body;  // else the error text starts with `error`
    std::string error;
  };
  const std::string failed = "failed downloading the README from ";
  const std::string badBody = "error reading README from HTTP response: ";
  const Case cases[] = {
      {"/ok.md", "fine\n", ""},
      {"/redirect/9/ok.md", "fine\n", ""},
      {"/redirect/10/ok.md", std::nullopt, failed + server().url("/redirect/10/ok.md") + ": "},
      {"/to-http/ok.md", std::nullopt, failed + server().url("/to-http/ok.md") + ": "},
      {"/status/203/x", std::nullopt,
       "HTTP GET returned 203 Non-Authoritative Information for URL " +
           server().url("/status/203/x")},
      {"/status/404/x", std::nullopt,
       "HTTP GET returned 404 Not Found for URL " + server().url("/status/404/x")},
      {"/nul/x", std::string("before\0", 7), ""},
      {"/cut/x", std::nullopt, badBody + "transfer closed with 990 bytes remaining"},
      {"/big/x", std::nullopt, badBody + "response body is larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = httpGetReadme(server().url(c.path), client);
    if (c.body) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(*got, *c.body);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_TRUE(got.error().text().starts_with(c.error)) << got.error().text();
    }
  }
}

// Both stalls end under the one 2-second limit: the first in the download step, the second while
// the body is read.
TEST_F(RemoteReadmeTest, TimeLimitCoversHeadersAndBody) {
  HttpsClient client({.caFile = server().caFile(), .timeout = std::chrono::milliseconds(2000)});
  auto got = httpGetReadme(server().url("/stall/x"), client);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text().starts_with("failed downloading the README from " +
                                             server().url("/stall/x") + ": Operation timed out"))
      << got.error().text();

  got = httpGetReadme(server().url("/stall-body/x"), client);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text().starts_with(
      "error reading README from HTTP response: Operation timed out"))
      << got.error().text();
}

// The server's certificate is verified neither by a CA that did not sign it nor by the system
// store.
TEST_F(RemoteReadmeTest, UntrustedCertificateFails) {
  server().put("ok.md", "fine\n");
  for (const HttpsSettings& settings :
       {HttpsSettings{.caFile = server().otherCaFile()}, HttpsSettings{}}) {
    SCOPED_TRACE(settings.caFile.empty() ? "system store" : "other CA");
    HttpsClient client(settings);
    auto got = httpGetReadme(server().url("/ok.md"), client);
    ASSERT_FALSE(got.has_value());
    EXPECT_TRUE(got.error().text().starts_with("failed downloading the README from " +
                                               server().url("/ok.md") + ": "))
        << got.error().text();
  }
  // The handshake fails before any request is sent, so the server records none.
  EXPECT_TRUE(server().requests().empty());
}

// findReadme tries GOPATH first and downloads only when that search fails or remoteOnly is set.
TEST_F(RemoteReadmeTest, FindReadmeLocalFirstUnlessRemoteOnly) {
  TempDir g;
  HttpsClient client(trusting());
  ReadmeHost rh = testing::hostWithEnv({{"GOPATH", g.str()}});
  rh.client = &client;
  const std::string host = server().hostPort();
  const std::string src = host + "/owner/both";
  g.write("src/" + src + "/README.md", "local\n");
  server().put("owner/both/README.md", "remote\n");

  auto got = findReadme(src, {}, rh);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "local\n");
  EXPECT_EQ(got->source, g.str() + "/src/" + src + "/README.md");
  EXPECT_TRUE(server().requests().empty());

  got = findReadme(src, {.remoteOnly = true}, rh);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "remote\n");
  EXPECT_EQ(got->source, "https://" + host + "/owner/both/");

  // A local README that cannot be read sends the search to the server too.
  std::filesystem::create_directories(g.path() / ("src/" + host + "/owner/dir/README.md"));
  server().put("owner/dir/README.md", "remote dir\n");
  // The directory named README.md ends the local search with an error, and findReadme then
  // downloads.
  got = findReadme(host + "/owner/dir", {}, rh);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "remote dir\n");

  // Both fail: only the download's error is reported.
  got = findReadme(host + "/owner/none", {}, rh);
  ASSERT_FALSE(got.has_value());
  // The local error is dropped. The download's error, from its last candidate, is wrapped in the
  // combined message.
  EXPECT_EQ(got.error().text(),
            "Did not find a readme locally nor in the remote repository: failed to retrieve "
            "README: HTTP GET returned 404 Not Found for URL https://" +
                host + "/README.markdown");
}

}  // namespace
}  // namespace lorix
