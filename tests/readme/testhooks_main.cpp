// lorix for the download end-to-end tests: the same options and run pipeline as lorix, with
// the README search's settings taken from the environment (LORIX_TEST_PRIMARY_RAW_HOST,
// LORIX_TEST_CA_FILE, LORIX_TEST_TIMEOUT_MS) so that downloads go to the local test server.
// The lorix executable itself has no such settings.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cli/lorix.h"
#include "cli/options.h"
#include "cli/signals.h"
#include "readme/readme.h"
#include "support/platform.h"

int main(int argc, char** argv) {
  // As lorix's main: binary standard streams and UTF-16 arguments on Windows.
  lorix::platform::setUpStandardStreams();
  auto argsRead = lorix::platform::arguments(argc, argv);
  if (!argsRead) {
    std::fputs((argsRead.error().text() + "\n").c_str(), stderr);
    return 2;
  }
  std::vector<std::string> args = std::move(*argsRead);
  std::string program = args.empty() ? "lorix_testhooks" : args.front();
  if (!args.empty()) args.erase(args.begin());
  lorix::ParsedArgs parsed = lorix::parseArgs(program, args);
  if (parsed.exitStatus) {
    std::fputs(parsed.diagnostics.c_str(), stderr);
    return *parsed.exitStatus;
  }
  if (parsed.positional.size() != 1) {
    std::fputs("usage: lorix_testhooks [-v] [-r] NAME\n", stderr);
    return 2;
  }

  lorix::HttpsSettings settings;
  if (const char* ca = std::getenv("LORIX_TEST_CA_FILE")) settings.caFile = ca;
  if (const char* ms = std::getenv("LORIX_TEST_TIMEOUT_MS")) {
    settings.timeout = std::chrono::milliseconds(std::atol(ms));
  }
  // Never destroyed, as the shared client: a signal may end the process during a download.
  // Held by static pointers, so that the leak checker sees them reachable at exit.
  static auto* client = new lorix::HttpsClient(settings);
  static auto* host = new lorix::ReadmeHost(lorix::ReadmeHost::system());
  host->client = client;
  if (const char* raw = std::getenv("LORIX_TEST_PRIMARY_RAW_HOST")) {
    host->hosts.primaryRawHost = raw;
  }

  lorix::blockSignals();
  lorix::run(parsed.positional[0],
             {.verbose = parsed.verbose, .remoteOnly = parsed.remoteOnly, .readmeHost = host});
  lorix::exitOnPendingSignal();
  return 0;
}
