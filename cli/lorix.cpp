/*
 * Carries out one run: resolves the executable, reads its main package's import path, finds that
 * package's README, renders it for the terminal and writes it out with a source line. Each failing
 * step logs one line, plus the error text when verbose, and returns, so callers never see a
 * failure. mdToAnsi is also called on its own to render lorix's own README.
 */
#include "cli/lorix.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "cli/lookup.h"
#include "cli/pager.h"
#include "cli/signals.h"
#include "cli/status.h"
#include "goexe/main_package.h"
#include "markdown/ansi.h"
#include "markdown/markdown.h"
#include "readme/readme.h"
#include "support/log.h"
#include "support/platform.h"
#include "text/caret.h"
#include "text/terminal.h"

namespace lorix {

using text::caret;

Result<std::string> mdToAnsi(std::string readme) {
  const std::uint64_t width = text::terminalWidth(STDOUT_FILENO, 80);
  auto renderer =
      markdown::AnsiRenderer(width, text::noColorRequested() ? markdown::ANSI_NO_COLOR : 0);
  markdown::Options opts;
  opts.Extensions = markdown::EXTENSION_SET_LORIX;
  // The conversion takes the README buffer and works in it. Its error code is turned into text and
  // wrapped under a "Could not render" message.
  auto rendered = markdown::ConvertMarkdownInPlace(std::move(readme), renderer.get(), opts);
  if (!rendered) {
    return fail("Could not render the README",
                Error(std::string(markdown::ConversionErrorText(rendered.error()))));
  }
  return std::move(*rendered);
}

void run(std::string_view exec, const RunOptions& opts) {
  auto path = getExecPath(exec);
  if (!path) {
    logLine({caret(exec) + ": command not found"});
    if (opts.verbose) logLine({path.error().text()});
    return;
  }
  auto mainPackage = getMainPath(*path);
  if (!mainPackage) {
    logLine({"No source path in", caret(*path), "-", caret(exec), "is perhaps no Go binary"});
    if (opts.verbose) logLine({mainPackage.error().text()});
    return;
  }
  const std::string& importPath = mainPackage->importPath;
  // A path read from the build-information record is logged on a line of its own.
  if (mainPackage->route == MainPathRoute::BuildInformation) logLine({caret(importPath)});
  DownloadStatus status(stderrIsTerminal());
  // The host is copied so the fetching hook can be replaced without touching the caller's host.
  ReadmeHost host = opts.readmeHost ? *opts.readmeHost : ReadmeHost::system();
  // status is captured by reference; it outlives findReadme, the only call here that gets this
  // host.
  host.fetching = [&status](std::string_view url) {
    // A download can wait for seconds: signals are taken as they come from here on.
    watchSignals();
    status.fetching(url);
  };
  ReadmeSearch search{.remoteOnly = opts.remoteOnly, .mainModule = {}};
  // The module path and version are passed to the search only when the binary recorded a module.
  if (mainPackage->module) {
    search.mainModule = MainModule{mainPackage->module->path, mainPackage->module->version};
  }
  auto readme = findReadme(importPath, search, host);
  // The status line is ended whether or not a README was found, before any further line is logged.
  status.done();
  if (!readme) {
    logLine({"No README found for", caret(exec), "at", caret(importPath)});
    if (opts.verbose) logLine({readme.error().text()});
    return;
  }
  auto rendered = mdToAnsi(std::move(readme->text));
  if (!rendered) {
    logLine({rendered.error().text()});
    return;
  }
  exitOnPendingSignal();
  std::string out = std::move(*rendered);
  out += "\n\n(Source: ";
  out += caret(readme->source);
  out += ")\n\n";
  writeOutput(out);
}

}  // namespace lorix
