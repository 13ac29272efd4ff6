// The C library's list of supported locales, as far as a locale's name
// alone needs it: the names that hold no codeset, each with whether the
// list gives it UTF-8 (written by scripts/make_supported_locales.py).
#pragma once

#include <span>

// A name in an array of its own rather than a pointer, so that the table
// needs no relocation when the program starts.
struct supported_locale {
  char name[24];  // language[_territory][@modifier], zero-terminated
  bool utf8;
};

// In the order of the names' bytes.
std::span<const supported_locale> supported_locales();
