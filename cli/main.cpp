// lorix: man for Go programs.
#include "cli/lorix.h"

int main(int argc, char** argv) {
  if (argc != 2) return 0;
  lorix::run(argv[1], {});
  return 0;
}
