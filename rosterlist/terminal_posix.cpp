// Standard output as a terminal on POSIX: the locale says how the terminal
// reads bytes (terminal_environment.h), and the listing goes out as bytes.
#include <unistd.h>

#include <cstdio>

#include "terminal.h"
#include "terminal_environment.h"

namespace {
// Read once, by the one call the program makes.
terminal_rule rule;
}  // namespace

const terminal_rule* stdout_terminal_rule() {
  if (isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  rule = environment_terminal_rule();
  return &rule;
}

bool write_listing(const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stdout) == length;
}
