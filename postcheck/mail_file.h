// The game's mail file, as far as the mail check reads it.
//
// The file is a bare sequence of fixed-size records: no header, no trailer,
// no separators. Record i starts at byte MAIL_RECORD_SIZE * i. Integers are
// little-endian two's complement, whatever the host's byte order.
//
//   offset  size  field
//        0     4  mark       WAITING_MARK: the message waits for its recipient
//        4    20  (unused here)
//       24    76  recipient  player name; ends at the first zero byte, or at
//                            the end of the record when there is none
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t MARK_OFFSET = 0;
inline constexpr std::size_t MARK_SIZE = 4;
inline constexpr std::size_t RECIPIENT_OFFSET = 24;
inline constexpr std::size_t RECIPIENT_SIZE = 76;
inline constexpr std::size_t MAIL_RECORD_SIZE = 100;
static_assert(MARK_OFFSET + MARK_SIZE <= RECIPIENT_OFFSET);
static_assert(RECIPIENT_OFFSET + RECIPIENT_SIZE == MAIL_RECORD_SIZE);

inline constexpr std::int32_t WAITING_MARK = -1;

// copy begins: little-endian fields, as in rosterlist/player_record.h
// The caller guarantees four readable bytes at p.
inline std::int32_t decode_fixed32(const unsigned char* p) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(bits);  // modular since C++20: 0xffffffff is -1
}
// copy ends

// One record as the scan sees it. The name stays where it is in the record's
// bytes: it ends at its first zero byte or at the end of its RECIPIENT_SIZE
// bytes, and the index reads no more of it than a key needs.
struct mail_record {
  std::int32_t mark;
  const unsigned char* recipient;
};

// The caller guarantees MAIL_RECORD_SIZE readable bytes at bytes, which must
// outlive the record.
inline mail_record decode_mail_record(const unsigned char* bytes) {
  return {decode_fixed32(bytes + MARK_OFFSET), bytes + RECIPIENT_OFFSET};
}
