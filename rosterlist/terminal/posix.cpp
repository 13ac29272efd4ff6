// Standard output as a terminal on POSIX: whether it is one, the character
// set it reads names in, and the writer. How that set is known differs by
// build, and this is the one place that says how:
// - the packaged programs load the locale that the environment names,
//   through the C library, and read names with its converters, in whatever
//   set it has; where it cannot be loaded (one never made, or a set such as
//   Shift_JIS that the C library cannot make), its name alone tells the
//   set, as locale_name.h reads it;
// - the portable programs (GAMETOOLS_STATIC, which defines
//   ROSTERLIST_LOCALE_BY_NAME) load nothing from the system, a locale
//   neither: a static program could use only the converters of the exact C
//   library it was linked against. The name alone tells the set.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "locale_name.h"
#include "terminal.h"

#ifndef ROSTERLIST_LOCALE_BY_NAME
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "locale_characters.h"
#endif

namespace {

// The rule that the name of the locale in force for LC_CTYPE gives.
terminal_rule rule_of_the_locales_name() {
  return rule_of_locale_name(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

terminal_rule rule_of_the_environment() {
#ifdef ROSTERLIST_LOCALE_BY_NAME
  return rule_of_the_locales_name();
#else
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr) {
    return rule_of_the_locales_name();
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
#endif
}

// Read once, by the one call the program makes.
terminal_rule rule;

}  // namespace

const terminal_rule* stdout_terminal_rule() {
  if (isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  rule = rule_of_the_environment();
  return &rule;
}

bool write_listing(const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stdout) == length;
}
