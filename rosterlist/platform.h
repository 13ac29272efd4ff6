#pragma once

#include <cstddef>
#include <cstdio>

// Windows only, from the entry point: the arguments as the C runtime parsed
// the wide command line for wmain, from which the platform reads the path
// (and the name) where they are used.
void use_wide_arguments(int count, wchar_t* arguments[]);

// Makes sure that descriptors 0, 1 and 2 are open before the player file is:
// one left closed by the caller would otherwise go to the player file, and
// the listing or an error report would be written into it. Each closed one
// gets the null device, opened so that any use of it fails (standard input
// for writing only, the output streams for reading only), so a listing to a
// closed standard output still fails as it should. Returns false with errno
// set when that cannot be done.
bool reserve_standard_descriptors();

// Opens the existing player file that command-line argument argv[index]
// names, for reading untranslated bytes, and returns null with errno set on
// failure. Nothing is ever written to it, but a file that the caller could
// not open for writing is not listed:
// - on POSIX the system is asked whether the caller may write it, and it is
//   then opened read-only, so that a listing is never a write to anyone who
//   watches the file. A pipe or FIFO needs only the right to read it, and is
//   read to its end, when its last writer closes. A directory fails with
//   EISDIR.
// - on Windows it is opened for update, denying other processes write access
//   while it is open, so an open that such a writer (the game) already
//   blocks fails. The path is taken from the wide command line, so that a
//   path the ANSI code page cannot hold opens as typed, never as a
//   look-alike.
std::FILE* open_player_file(char* argv[], int index);

// True when standard output is the player file itself (`rosterlist p >> p`):
// the listing would be appended to the file and then read back as players.
bool is_standard_output(std::FILE* players);

// The error number that describes a failed write to standard output, whose
// C runtime error number was `error`. On Windows a write to a pipe whose
// reader has gone fails with EINVAL, which misleads; the system's own error
// says what happened, and it is reported as EPIPE. Call it straight after
// the failure, before anything else can change the system's error.
int output_error(int error);

// True where the listing is made in memory and written only once the player
// file is closed: on Windows, where the open denies the game write access
// for as long as it lasts, so that a slow reader of the listing (a pager)
// would keep the game from saving its players. Elsewhere the listing
// streams, in constant memory.
bool listing_waits_for_close();
