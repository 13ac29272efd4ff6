// Which character set a locale's name says, for the portable programs, which
// read no locale. Pure, so that it is tested where the unit tests run.
#pragma once

// Whether the locale in force for LC_CTYPE, by POSIX's order of the
// variables (the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty), names UTF-8 as its character set: the part after the '.' and
// before any '@', as UTF-8 or utf8 in any case. Null stands for a variable
// that is not set.
bool names_utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang);
