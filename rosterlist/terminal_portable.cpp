// Standard output as a terminal for the portable (static) programs: they
// load nothing from the system at run time, so no locale either, whose
// converters a static program can only use with the exact C library it was
// linked against. The terminal's character set is told from the environment
// as POSIX orders it (LC_ALL, then LC_CTYPE, then LANG): UTF-8, read with
// the project's own decoder and counted with its own table of columns, or
// anything else, which gets the C locale's rule.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display_width.h"
#include "terminal.h"
#include "terminal_charset.h"

const terminal_rule* stdout_terminal_rule() {
  if (isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  static terminal_rule rule;
  if (names_utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
    rule.charset = terminal_charset::utf8;
    rule.characters.is_control = acts_on_terminal;
    rule.characters.columns = display_columns;
  }
  return &rule;
}

bool write_listing(const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stdout) == length;
}
