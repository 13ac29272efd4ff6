#pragma once

#include <cstdio>

// Makes sure that descriptors 0, 1 and 2 are open before the player file is:
// one left closed by the caller would otherwise go to the player file, and
// the listing or an error report would be written into it. Each closed one
// gets the null device, opened so that any use of it fails (standard input
// for writing only, the output streams for reading only), so a listing to a
// closed standard output still fails as it should. Returns false with errno
// set when that cannot be done.
bool reserve_standard_descriptors();

// Opens an existing player file for update (reading and writing, untranslated
// bytes), denying other processes write access while it is open where the
// platform can (Windows); an open that such a writer already blocks fails.
// Nothing is ever written through it, but a file that cannot be opened for
// writing is not listed. A pipe is read through a read-only open, so that its
// end comes when its last writer closes. Returns null with errno set on
// failure.
std::FILE* open_player_file(const char* path);

// True when standard output is the player file itself (`rosterlist p >> p`):
// the listing would be appended to the file and then read back as players.
bool is_standard_output(std::FILE* players);

// True when standard output is a terminal, which a name's control characters
// could command.
bool output_is_terminal();
