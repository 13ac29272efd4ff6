// What a locale's name alone says of the terminal's character set, for where
// no locale is read: the portable programs load none, and the packaged ones
// cannot load a locale that the system lacks. Pure, so that it is tested
// where the unit tests run.
#pragma once

#include "names.h"

// The character set that the locale in force for LC_CTYPE names, by POSIX's
// order of the variables: the first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty. Null stands for a variable that is not set. The name is
// read as the C library reads it, language[_territory][.codeset][@modifier]:
// the codeset is what lies between a '.' and any '@' after it, and a '.'
// after the '@' is the modifier's.
// - unknown when there is none, or it is C or POSIX, which say nothing of
//   the terminal;
// - with a codeset, utf8 when it is UTF-8 as the C library compares codesets
//   (letters and digits alone, in any case: UTF-8, utf8, Utf_8), else
//   undecoded;
// - without one, the set that the C library's list of supported locales
//   gives the name (hi_IN, sr_RS@latin and eo are UTF-8; en_US and
//   de_DE@euro are not), else the set it gives the name without its
//   modifier; a name in neither is taken for an 8-bit set, undecoded.
terminal_charset charset_of_locale_name(const char* lc_all, const char* lc_ctype, const char* lang);

// The rule for names on a terminal whose locale is known by its name alone:
// UTF-8 is read with the project's own decoder and counted with its own
// table of columns; the other sets need no reading.
terminal_rule rule_of_locale_name(const char* lc_all, const char* lc_ctype, const char* lang);
