// Standard output as a terminal on POSIX: the locale says how the terminal
// reads bytes, and the listing goes out as bytes.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "locale_characters.h"
#include "terminal.h"

const terminal_rule* stdout_terminal_rule() {
  if (isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  static terminal_rule rule;
  // The C or POSIX locale says nothing of the terminal, which may well be
  // UTF-8; its character set (ASCII) is no guide, so it is told by name.
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
    return &rule;
  }
  rule.charset = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? terminal_charset::utf8
                                                                 : terminal_charset::decoded;
  rule.characters = locale_characters();
  return &rule;
}

bool write_listing(const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stdout) == length;
}
