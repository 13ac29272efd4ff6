// The columns a terminal gives a Unicode character, from a table of the
// project's own (scripts/make_display_width.py), for where the C library's
// wcwidth cannot serve: the portable programs, which load no locale, and the
// Windows console, whose C library has none.
#pragma once

#include <cstddef>

// 0 for a combining or format character, 2 for an East Asian wide or
// full-width one, 1 for any other.
std::size_t display_columns(char32_t character);
