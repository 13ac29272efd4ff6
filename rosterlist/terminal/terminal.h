// What standard output is to the listing when it may be a terminal: how
// names are to be shown there, and how the listing is written to it. One
// file for each platform holds these: posix.cpp, which says how each build
// knows the terminal's character set, and windows.cpp, for the console.
#pragma once

#include <cstddef>

#include "names.h"

// How names are to be shown when standard output is a terminal, which a
// name's control characters could command; null when it is not, and names go
// out as stored. On POSIX the terminal's character set is the locale's
// (LC_CTYPE, from the environment); in the C locale it is unknown. On
// Windows a console is written in UTF-16 (write_listing), and the names are
// read in the ANSI code page, in which a Windows game writes them. The rule
// lasts as long as the program.
const terminal_rule* stdout_terminal_rule();

// Writes `length` bytes of listing to standard output and returns whether
// all were written, with errno set if not. On the Windows console the text
// is converted from the ANSI code page to UTF-16 and written with the
// console's wide API, so that every name shows as it was written, whatever
// the console's own code page; elsewhere the bytes go out as they are.
bool write_listing(const char* text, std::size_t length);
