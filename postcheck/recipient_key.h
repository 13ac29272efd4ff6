// Keys: the first RECIPIENT_KEY_MAX characters of a name, zero-padded to
// RECIPIENT_KEY_SIZE bytes, so that two keys are equal exactly when all their
// bytes are; and the word tricks that make one from a record's name field.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A key holds at most this many characters of a name, then zero bytes.
inline constexpr std::size_t RECIPIENT_KEY_MAX = 15;
inline constexpr std::size_t RECIPIENT_KEY_SIZE = RECIPIENT_KEY_MAX + 1;

// A key as two words, in memory order, each loaded in the host's order. Two
// words rather than an array, so that a key stays in registers.
struct padded_key {
  std::uint64_t front;  // bytes 0 to 7
  std::uint64_t back;   // bytes 8 to 15
};

// The key stored at `bytes`, RECIPIENT_KEY_SIZE of them.
inline padded_key key_at(const unsigned char* bytes) {
  std::uint64_t words[2];
  std::memcpy(words, bytes, sizeof words);
  return {words[0], words[1]};
}

inline void store_key(const padded_key& key, unsigned char* bytes) {
  std::memcpy(bytes, &key.front, sizeof key.front);
  std::memcpy(bytes + sizeof key.front, &key.back, sizeof key.back);
}

// copy begins: the zero bytes of a word, as in rosterlist/player_record.cpp
inline constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of `word` that is zero, and no other bit; exact
// for every byte, as no carry leaves a byte.
inline std::uint64_t zero_byte_flags(std::uint64_t word) {
  return ~(((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & ~LOW_SEVEN_BITS;
}

// Bit k set when byte k of `word`, counted in memory order, is zero.
inline std::uint32_t zero_byte_mask(std::uint64_t word) {
  // Each byte's flag moves to its own bit of the top byte, memory byte k to
  // bit k (on a big-endian host memory byte k is the word's byte 7 - k); no
  // two products meet.
  constexpr std::uint64_t GATHER =
      std::endian::native == std::endian::little ? 0x0102040810204080u : 0x8040201008040201u;
  return static_cast<std::uint32_t>(((zero_byte_flags(word) >> 7) * GATHER) >> 56);
}
// copy ends

// The key of the name in a record's name field, which ends at its first zero
// byte or runs on past the key. The caller guarantees RECIPIENT_KEY_SIZE
// readable bytes at `field`.
inline padded_key key_of_field(const unsigned char* field) {
  padded_key key = key_at(field);
  // What keeps the bytes of a word before its first zero byte, whose flags
  // `flags` are: on a little-endian host the flags less one keep every bit
  // below the lowest flag, and above it only other flags, which stand on
  // zero bytes; on a big-endian one the first zero byte is the highest
  // flagged one.
  const auto before_zero = [](std::uint64_t flags) {
    if constexpr (std::endian::native == std::endian::little) {
      return flags - 1;
    } else {
      return ~(~std::uint64_t{0} >> std::countl_zero(flags));
    }
  };
  const std::uint64_t first = zero_byte_flags(key.front);
  if (first != 0) {
    return {key.front & before_zero(first), 0};
  }
  // No zero byte in the key's bytes: a name too long to be a key, filed
  // under its first RECIPIENT_KEY_MAX, the last byte cut.
  const std::uint64_t second = zero_byte_flags(key.back);
  constexpr std::uint64_t ALL_BUT_LAST =
      std::endian::native == std::endian::little ? ~std::uint64_t{0} >> 8 : ~std::uint64_t{0} << 8;
  key.back &= second != 0 ? before_zero(second) : ALL_BUT_LAST;
  return key;
}
