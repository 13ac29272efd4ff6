// How a POSIX program tells the terminal's character set from its
// environment. One of two files defines it, chosen by the build:
// terminal_locale.cpp for programs that load the locale through the C
// library, terminal_portable.cpp for the portable (static) ones, which load
// nothing from the system.
#pragma once

#include "terminal_names.h"

// The rule for names on a terminal under the locale that LC_ALL, LC_CTYPE
// and LANG name. Called once, when standard output is a terminal.
terminal_rule environment_terminal_rule();
