// Players' names as a terminal is to show them. A name is the player's own
// bytes: written to a terminal as they are, a control character in one could
// clear the screen, move the cursor or reorder the line. So on a terminal
// every character that a terminal would act on is shown as one '?', and the
// name is padded to the columns it takes there, not to its bytes. Pipes and
// files get names as stored; none of this applies to them.
#pragma once

#include <cstddef>

#include "player_record.h"

// How a terminal reads the bytes of a name: the character set that the
// locale (or, on Windows, the code page) gives it, as far as the listing
// knows it.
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
  // be missing. Some such sets have letters at 0x80 to 0x9F (KOI8-R,
  // CP1251), and in others a terminal takes those bytes for C1 controls
  // (CSI, OSC, ...: ISO-8859-1, EUC-JP); not knowing which, every one of
  // them is '?'. 0xA0 to 0xFF take a column each.
  undecoded,
};

// What the platform knows of the terminal's characters, in four members:
// - decode and longest_character read a name in a decoded set;
// - is_control tells the characters of a decoded set that are shown as '?';
// - columns counts the columns of UTF-8 and decoded characters.
// The unknown and undecoded sets need none of them.
struct terminal_characters {
  // Reads `length` bytes as one text, from the initial shift state to its
  // end, and stores its characters, as Unicode code points, in `characters`,
  // which has room for `capacity`. Returns how many there are, or
  // NOT_CHARACTERS when the bytes are not whole characters or there are more
  // than `capacity`. A whole text is read at once because some converters
  // read ahead, joining a letter with a combining mark after it: one
  // character at a time they hold a letter back or report the bytes of two
  // characters for one.
  std::size_t (*decode)(const unsigned char* bytes, std::size_t length, char32_t* characters,
                        std::size_t capacity) = nullptr;
  // Whether the terminal acts on the character rather than showing it: the
  // controls of the character set, and every one that acts_on_terminal
  // names, whatever the set calls it.
  bool (*is_control)(char32_t character) = nullptr;
  // How many columns the character takes: 2 for a wide East Asian one, 0 for
  // a combining mark, 1 for most.
  std::size_t (*columns)(char32_t character) = nullptr;
  // The most bytes that one character of the set takes.
  std::size_t longest_character = 1;
};

inline constexpr std::size_t NOT_CHARACTERS = static_cast<std::size_t>(-1);

struct terminal_rule {
  terminal_charset charset = terminal_charset::unknown;
  terminal_characters characters;
};

// A name as a terminal shows it: its bytes, never more than were stored, and
// the columns they take.
struct shown_name {
  char bytes[NAME_SIZE];
  std::size_t length;
  std::size_t columns;
};

// The record's name with each character a terminal would act on shown as
// one '?': those the character set classes as controls, and the
// bidirectional overrides and isolates U+202A to U+202E and U+2066 to
// U+2069. Every byte 0x00 to 0x1F and 0x7F is one of them, whatever the
// character set calls it: terminals act on those bytes before any decoding.
// In the undecoded set every byte 0x80 to 0x9F is one of them too. Every
// other byte is kept: text of any script, and (in the unknown, utf8 and
// undecoded charsets) the bytes 0xA0 to 0xFF of single-byte encodings, which
// a terminal shows as one column each. What is kept is always the very bytes
// its characters were read from.
shown_name show_on_terminal(const player_record& record, const terminal_rule& rule);

// The length of the well-formed UTF-8 sequence that starts at `bytes`, as the
// Unicode Standard's table of well-formed byte sequences has them, or 0 when
// none does within `available` bytes; `code_point` is then its code point.
std::size_t utf8_sequence(const unsigned char* bytes, std::size_t available, char32_t& code_point);

// Whether a terminal would act on the code point whatever its character set:
// the C0 and C1 controls, DEL, and the bidirectional overrides and isolates.
bool acts_on_terminal(char32_t code_point);
