// How a POSIX program tells the terminal's character set from its
// environment. One of two files defines it, chosen by the build:
// terminal_locale.cpp for programs that load the locale through the C
// library, terminal_portable.cpp for the portable (static) ones, which load
// nothing from the system.
#pragma once

#include <cstdlib>

#include "locale_name.h"
#include "terminal_names.h"

// The rule for names on a terminal under the locale that LC_ALL, LC_CTYPE
// and LANG name. Called once, when standard output is a terminal.
terminal_rule environment_terminal_rule();

// The rule that the name of that locale alone gives (locale_name.h), where
// no locale is loaded.
inline terminal_rule rule_of_environment_locale_name() {
  return rule_of_locale_name(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}
