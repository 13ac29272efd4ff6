#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Windows only, from the entry point: the arguments as the C runtime parsed
// the wide command line for wmain, from which the platform reads the path
// (and the name) where they are used.
void use_wide_arguments(int count, wchar_t* arguments[]);

// Makes sure that descriptors 0, 1 and 2 are open before the mail file is:
// one left closed by the caller would otherwise go to the mail file, and
// anything meant for that stream would reach the file instead. Each closed
// one gets the null device, opened so that any use of it fails (standard
// input for writing only, the output streams for reading only). Returns
// false with errno set when that cannot be done.
bool reserve_standard_descriptors();

// Opens the mail file that command-line argument argv[index] names, for
// reading as untranslated bytes, denying other processes write access while
// it is open where the platform can (Windows); an open that such a writer
// already blocks fails. On Windows the path is taken from the wide command
// line, so that a path the ANSI code page cannot hold opens as typed, and
// never as a look-alike. Returns null with errno set when the file cannot be
// read, a directory included.
std::FILE* open_mail_file(char* argv[], int index);

// Room for a player's name as the game keeps it: RECIPIENT_KEY_MAX bytes
// and a terminator.
inline constexpr std::size_t PLAYER_NAME_SIZE = 16;

// The player name that argv[index] gives, as the game stores names, in
// `name`: the command line's bytes on POSIX, as they are; on Windows, the
// wide argument in the ANSI code page, in which a Windows game writes its
// names, converted into `buffer`. Returns false when no stored name can
// equal it: on Windows, when it has a character that the code page cannot
// hold, or more bytes than the game keeps. Nothing is allocated.
bool stored_name(char* argv[], int index, char (&buffer)[PLAYER_NAME_SIZE], std::string_view& name);
