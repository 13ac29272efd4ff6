// The terminal's character set for programs that load the locale: the C
// library reads the locale that the environment names, and its converters
// read every set it has.
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "locale_characters.h"
#include "terminal_environment.h"

terminal_rule environment_terminal_rule() {
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr) {
    // A locale the system lacks (one never generated, or a set such as
    // Shift_JIS that the C library cannot make) still says, by its name,
    // what the terminal is, and a terminal in another set than UTF-8 acts
    // on C1 bytes that valid UTF-8 holds.
    return rule_of_environment_locale_name();
  }
  terminal_rule rule;
  // The C or POSIX locale says nothing of the terminal, which may well be
  // UTF-8; its character set (ASCII) is no guide.
  if (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
    return rule;
  }
  rule.charset = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? terminal_charset::utf8
                                                                 : terminal_charset::decoded;
  rule.characters = locale_characters();
  return rule;
}
