// lorix: man for Go programs. Parses the command line, then prints the usage, lorix's own
// README, or the README of the named Go executable.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cli/config.h"
#include "cli/lorix.h"
#include "cli/options.h"
#include "cli/pager.h"
#include "cli/signals.h"
#include "readme/readme.h"
#include "support/log.h"
#include "support/platform.h"

namespace {

void writeOut(std::string_view s) { lorix::platform::writeStdout(s); }

void writeErr(std::string_view s) { lorix::platform::writeStderr(s); }

void usage(std::string_view program) {
  writeOut(lorix::usageText);
  writeErr(lorix::optionListing(program));
  writeOut(lorix::moduleLine());
}

}  // namespace

int main(int argc, char** argv) {
  lorix::platform::setUpStandardStreams();
  auto argsRead = lorix::platform::arguments(argc, argv);
  if (!argsRead) {
    lorix::logLine({argsRead.error().text()});
    return 2;
  }
  std::vector<std::string> args = std::move(*argsRead);
  std::string program = args.empty() ? "lorix" : args.front();
  if (!args.empty()) args.erase(args.begin());

  lorix::ParsedArgs parsed = lorix::parseArgs(program, args);
  if (parsed.exitStatus) {
    writeErr(parsed.diagnostics);
    return *parsed.exitStatus;
  }
  if (parsed.positional.size() != 1) {
    usage(program);
    return 0;
  }

  const std::string& arg = parsed.positional[0];
  if (lorix::isHelpWord(arg)) {
    auto readme = lorix::findReadme(lorix::config::importPath, {.remoteOnly = parsed.remoteOnly});
    if (!readme) {
      usage(program);
      return 0;
    }
    auto rendered = lorix::mdToAnsi(std::move(readme->text));
    if (!rendered) {
      lorix::logLine({rendered.error().text()});
      return 0;
    }
    lorix::writeOutput(*rendered + "\n");
    return 0;
  }

  lorix::blockSignals();
  // Windows hands lorix its environment as UTF-16; a variable it reads that does not convert
  // is reported as the run's one failure.
  if (auto bad = lorix::platform::checkEnvironment(
          {"GOPATH", "PATH", "PATHEXT", "USERPROFILE", "GOROOT"})) {
    lorix::logLine({bad->text()});
    return 0;
  }
  try {
    lorix::run(arg, {.verbose = parsed.verbose, .remoteOnly = parsed.remoteOnly});
  } catch (const std::bad_alloc&) {
    // Like every other failure of a run: one diagnostic line, status 0.
    lorix::logLine({"out of memory"});
  }
  lorix::exitOnPendingSignal();
  return 0;
}
