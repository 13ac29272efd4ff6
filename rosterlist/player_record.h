// The game's player file, as far as the listing reads it, and the listing
// line made from one record.
//
// The file is a bare sequence of fixed-size records: no header, no trailer,
// no separators. Record n starts at byte PLAYER_RECORD_SIZE * n. Integers are
// little-endian two's complement, whatever the host's byte order; single
// bytes are unsigned.
//
//   offset  size  field
//        0     1  sex         code, see sex_letter
//        1     1  char_class  code, see class_abbrev
//        2     1  level       0-255
//        3   361  (unused here)
//      364     4  gold
//      368     4  bank
//      372   648  (unused here)
//     1020     4  player_id
//     1024   123  (unused here)
//     1147    33  name        ends at the first zero byte, or at the end of
//                             the record when there is none
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

inline constexpr std::size_t SEX_OFFSET = 0;
inline constexpr std::size_t CLASS_OFFSET = 1;
inline constexpr std::size_t LEVEL_OFFSET = 2;
inline constexpr std::size_t GOLD_OFFSET = 364;
inline constexpr std::size_t BANK_OFFSET = 368;
inline constexpr std::size_t PLAYER_ID_OFFSET = 1020;
inline constexpr std::size_t NAME_OFFSET = 1147;
inline constexpr std::size_t NAME_SIZE = 33;
inline constexpr std::size_t PLAYER_RECORD_SIZE = 1180;
inline constexpr std::size_t INT32_SIZE = 4;
static_assert(SEX_OFFSET < CLASS_OFFSET && CLASS_OFFSET < LEVEL_OFFSET);
static_assert(LEVEL_OFFSET < GOLD_OFFSET);
static_assert(GOLD_OFFSET + INT32_SIZE == BANK_OFFSET);
static_assert(BANK_OFFSET + INT32_SIZE <= PLAYER_ID_OFFSET);
static_assert(PLAYER_ID_OFFSET + INT32_SIZE <= NAME_OFFSET);
static_assert(NAME_OFFSET + NAME_SIZE == PLAYER_RECORD_SIZE);

struct player_record {
  unsigned char sex;
  unsigned char char_class;
  unsigned char level;
  std::int32_t gold;
  std::int32_t bank;
  std::int32_t player_id;
  // The whole name field as stored, so that it copies as one constant-size
  // block; the name is its first name_length bytes.
  char name_field[NAME_SIZE];
  std::size_t name_length;

  std::string_view name() const { return {name_field, name_length}; }
};

// The caller guarantees four readable bytes at p.
inline std::int32_t decode_fixed32(const unsigned char* p) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(bits);  // modular since C++20: 0xffffffff is -1
}

// The caller guarantees PLAYER_RECORD_SIZE readable bytes at bytes.
player_record decode_player_record(const unsigned char* bytes);

// 'N', 'M' or 'F' for the codes 0, 1 and 2; '-' for any other.
char sex_letter(unsigned char sex);

// "Mu", "Cl", "Th" or "Wa" for the codes 1 to 4; "--" for any other: always
// CLASS_ABBREV_SIZE characters and a terminator.
inline constexpr std::size_t CLASS_ABBREV_SIZE = 2;
const char* class_abbrev(unsigned char char_class);

// Rewrites the record's name as a terminal shows it safely: every character
// a terminal would act on becomes one '?'. Those are the C0 controls and DEL;
// the C1 controls, written in UTF-8 (U+0080 to U+009F) or as single bytes
// 0x80 to 0x9F outside a well-formed UTF-8 sequence; and the bidirectional
// overrides and isolates U+202A to U+202E and U+2066 to U+2069. Well-formed
// UTF-8 is taken strictly (no overlong forms, surrogates or code points past
// U+10FFFF); the bytes of anything else count one by one, so that no control
// can be rebuilt from them. Every other byte is kept: UTF-8 text of any
// script, and the bytes 0xA0 to 0xFF of single-byte encodings. The name never
// grows, so it still fits its field.
void make_terminal_safe(player_record& record);

// The longest line format_listing_line can make: every number at its widest
// and a name of NAME_SIZE bytes. Piece by piece: the sequence number (an
// int64), ". ID: ", player_id, " (", the sex letter, ") [", level, " ", the
// class, "] ", the name, " ", gold, "g ", bank, "b\n".
inline constexpr std::size_t LISTING_LINE_MAX =
    20 + 6 + 11 + 2 + 1 + 3 + 3 + 1 + CLASS_ABBREV_SIZE + 2 + NAME_SIZE + 1 + 11 + 2 + 11 + 2;

// Writes the listing line of `record`, numbered `sequence`, to `out`, which
// has room for LISTING_LINE_MAX bytes, and returns its length. Bytes of `out`
// past the line may be overwritten too, within those LISTING_LINE_MAX. The line is the
// one printf makes with
//   "%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n"
// from the sequence number, player_id, sex_letter, level, class_abbrev, name,
// gold and bank: widths are minimums, and a wider value is written whole.
std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record);

enum class listing_outcome { complete, read_error, write_error, out_of_memory };

struct listing_result {
  listing_outcome outcome;
  int error;  // errno of the failed read or write
};

// How names are shown: as stored, byte for byte, or made safe for a terminal
// (see make_terminal_safe).
enum class name_display { as_stored, terminal_safe };

// Writes one listing line to `out` for every whole record of `players`, from
// its current position to its end, numbered from 1. A final piece shorter
// than a record is not a record and is not listed. Stops at the first read or
// write that fails; the lines of the records read before a failed read are
// written first.
listing_result list_players(std::FILE* players, std::FILE* out, name_display names);

// A listing held in memory until it is written.
struct held_listing {
  held_listing() = default;
  held_listing(const held_listing&) = delete;
  held_listing& operator=(const held_listing&) = delete;
  ~held_listing();

  char* text = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// As above, but appends the lines to `listing` instead of writing them. Ends
// with listing_outcome::out_of_memory, and ENOMEM, when the listing outgrows
// the memory to be had; the lines before stay.
listing_result list_players(std::FILE* players, held_listing& listing, name_display names);
