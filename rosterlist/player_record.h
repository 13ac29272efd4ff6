// The game's player file, as far as the listing reads it, and the code
// tables of its coded bytes.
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

// copy begins: little-endian fields, as in postcheck/mail_file.h
// The caller guarantees four readable bytes at p.
inline std::int32_t decode_fixed32(const unsigned char* p) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(bits);  // modular since C++20: 0xffffffff is -1
}
// copy ends

// The caller guarantees PLAYER_RECORD_SIZE readable bytes at bytes.
player_record decode_player_record(const unsigned char* bytes);

// 'N', 'M' or 'F' for the codes 0, 1 and 2; '-' for any other.
char sex_letter(unsigned char sex);

// "Mu", "Cl", "Th" or "Wa" for the codes 1 to 4; "--" for any other: always
// CLASS_ABBREV_SIZE characters and a terminator.
inline constexpr std::size_t CLASS_ABBREV_SIZE = 2;
const char* class_abbrev(unsigned char char_class);
