// How a terminal reads the bytes of a name: the character set that the
// locale (or, on Windows, the code page) gives it, as far as the listing
// knows it.
#pragma once

enum class terminal_charset {
  // Unknown, as in the C locale, which says nothing of the terminal: it may
  // well be UTF-8, so the UTF-8 rule applies, and any byte 0x80 to 0x9F
  // outside well-formed UTF-8 counts as a C1 control too. Names are padded
  // by bytes.
  unknown,
  // UTF-8: the Unicode Standard's well-formed sequences, strictly (no
  // overlong forms, surrogates or code points past U+10FFFF). The bytes of
  // anything else count one by one, so that no control can be rebuilt from
  // them; a single byte 0x80 to 0x9F is taken for a C1 control.
  utf8,
  // Another character set, single-byte or multibyte, that the platform
  // decodes (ISO-8859-1, KOI8-R, EUC-JP, a Windows code page, ...). A byte
  // that does not begin a character is shown as '?'.
  decoded,
  // A set other than UTF-8 that the environment names but the program
  // cannot read: the portable programs load no locale, and the locale may
  // be missing. Such a terminal takes each byte 0x80 to 0x9F for a C1
  // control (CSI, OSC, ...), whatever letters its set has there, so every
  // one of them is '?'; 0xA0 to 0xFF take a column each.
  undecoded,
};
