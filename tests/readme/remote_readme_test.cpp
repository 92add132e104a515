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

TEST(StatusTextTest, CodeAndReasonPhrase) {
  EXPECT_EQ(statusText(404), "404 Not Found");
  EXPECT_EQ(statusText(203), "203 Non-Authoritative Information");
  EXPECT_EQ(statusText(599), "599");
}

TEST(HttpsClientTest, MissingLibcurlIsAClearError) {
  HttpsClient client({.library = "libcurl-missing.so.0"});
  auto got = httpGetReadme("https://127.0.0.1:1/README.md", client);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text().starts_with(
      "failed downloading the README from https://127.0.0.1:1/README.md: libcurl is not "
      "available: libcurl-missing.so.0: cannot open shared object file"))
      << got.error().text();
}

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
    ASSERT_NE(server_, nullptr) << *why_;
    server_->clearRequests();
  }
  const TestServer& server() { return *server_; }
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
  EXPECT_TRUE(server().requests().empty());
}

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
  got = findReadme(host + "/owner/dir", {}, rh);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->text, "remote dir\n");

  // Both fail: only the download's error is reported.
  got = findReadme(host + "/owner/none", {}, rh);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "Did not find a readme locally nor in the remote repository: failed to retrieve "
            "README: HTTP GET returned 404 Not Found for URL https://" +
                host + "/README.markdown");
}

}  // namespace
}  // namespace lorix
