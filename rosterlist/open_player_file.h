#pragma once

#include <cstdio>

// Opens an existing player file for update (reading and writing, untranslated
// bytes), denying other processes write access while it is open where the
// platform can (Windows); an open that such a writer already blocks fails.
// Nothing is ever written through it, but a file that cannot be opened for
// writing is not listed. Returns null with errno set on failure.
std::FILE* open_player_file(const char* path);
