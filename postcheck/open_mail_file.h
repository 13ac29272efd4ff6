#pragma once

#include <cstdio>

// Makes sure that descriptors 0, 1 and 2 are open before the mail file is:
// one left closed by the caller would otherwise go to the mail file, and
// anything meant for that stream would reach the file instead. Each closed
// one gets the null device, opened so that any use of it fails (standard
// input for writing only, the output streams for reading only). Returns
// false with errno set when that cannot be done.
bool reserve_standard_descriptors();

// Opens the mail file for reading as untranslated bytes, denying other
// processes write access while it is open where the platform can (Windows);
// an open that such a writer already blocks fails. Returns null with errno
// set when the file cannot be read, a directory included.
std::FILE* open_mail_file(const char* path);
