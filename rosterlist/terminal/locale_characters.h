// The terminal's characters as the C library's current locale (LC_CTYPE)
// reads them: its multibyte character set, which characters are controls,
// and the columns each takes. POSIX only: Windows has no wcwidth, and its
// console is read through its code pages instead.
#pragma once

#include "names.h"

// decode through mbsrtowcs, is_control through iswcntrl and acts_on_terminal,
// columns through wcwidth, all in the locale current when they are called. A
// character that wcwidth calls unprintable takes one column, as a terminal's
// replacement glyph does. The C library's wide characters must be Unicode
// code points, as they are in glibc and musl. longest_character is the
// MB_CUR_MAX of the locale current at the call, so set the locale first.
terminal_characters locale_characters();
