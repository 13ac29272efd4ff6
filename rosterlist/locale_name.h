// What a locale's name alone says of the terminal's character set, for where
// no locale is read: the portable programs load none, and the packaged ones
// cannot load a locale that the system lacks. Pure, so that it is tested
// where the unit tests run.
#pragma once

#include "terminal_charset.h"
#include "terminal_names.h"

// The character set that the locale in force for LC_CTYPE names, by POSIX's
// order of the variables: the first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty. Null stands for a variable that is not set.
// - utf8 when its codeset, the part after the '.' and before any '@', is
//   UTF-8 or utf8, in any case (C.UTF-8 too);
// - unknown when there is none, or it is C or POSIX, which say nothing of
//   the terminal;
// - undecoded for any other name: another codeset (ISO-8859-7, KOI8-R,
//   eucJP, SJIS, ...) or none at all (en_US, de_DE@euro), to which the C
//   library gives an 8-bit set.
terminal_charset charset_of_locale_name(const char* lc_all, const char* lc_ctype, const char* lang);

// The rule for names on a terminal whose locale is known by its name alone:
// UTF-8 is read with the project's own decoder and counted with its own
// table of columns; the other sets need no reading.
terminal_rule rule_of_locale_name(const char* lc_all, const char* lc_ctype, const char* lang);
