// Renders standard input as terminal text 80 columns wide, with the extensions lorix uses:
// the smallest program of another project that uses lorix's Markdown library.
#include <iostream>
#include <iterator>
#include <string>

#include "markdown/ansi.h"
#include "markdown/markdown.h"

int main() {
  std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  auto renderer = markdown::AnsiRenderer(80, 0);
  markdown::Options options;
  options.Extensions = 95;
  std::cout << markdown::MarkdownOptions(input, renderer.get(), options);
  return 0;
}
