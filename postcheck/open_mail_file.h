#pragma once

#include <cstdio>

// Opens the mail file for reading as untranslated bytes, denying other
// processes write access while it is open where the platform can (Windows);
// an open that such a writer already blocks fails. Returns null with errno
// set when the file cannot be read, a directory included.
std::FILE* open_mail_file(const char* path);
