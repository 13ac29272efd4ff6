// Keys: the first RECIPIENT_KEY_MAX characters of a name, zero-padded to
// RECIPIENT_KEY_SIZE bytes, so that two keys are equal exactly when all their
// bytes are; and the word tricks that make one from a record's name field.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A key holds at most this many characters of a name, then zero bytes.
inline constexpr std::size_t RECIPIENT_KEY_MAX = 15;
inline constexpr std::size_t RECIPIENT_KEY_SIZE = RECIPIENT_KEY_MAX + 1;
static_assert(RECIPIENT_KEY_SIZE == 2 * sizeof(std::uint64_t), "a key compares as two words");

// A key as two words, in memory order, each loaded in the host's order: two
// keys are equal exactly when both words are. Two words rather than an
// array, so that a key stays in registers.
struct padded_key {
  std::uint64_t front;  // bytes 0 to 7
  std::uint64_t back;   // bytes 8 to 15
};

inline bool operator==(const padded_key& a, const padded_key& b) {
  return ((a.front ^ b.front) | (a.back ^ b.back)) == 0;
}

inline std::uint64_t load_word(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The key stored at `bytes`, RECIPIENT_KEY_SIZE of them.
inline padded_key key_at(const unsigned char* bytes) {
  return {load_word(bytes), load_word(bytes + sizeof(std::uint64_t))};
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
  // Each byte's flag moves to its own bit of the top byte; no two products
  // meet.
  auto mask = static_cast<std::uint32_t>(((zero_byte_flags(word) >> 7) * 0x0102040810204080u) >> 56);
  if constexpr (std::endian::native == std::endian::big) {
    // There memory byte k is the word's byte 7 - k.
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
      reversed |= (mask >> bit & 1u) << (7 - bit);
    }
    mask = reversed;
  }
  return mask;
}
// copy ends

// The key of the name in a record's name field, which ends at its first zero
// byte or runs on past the key. The caller guarantees RECIPIENT_KEY_SIZE
// readable bytes at `field`.
inline padded_key key_of_field(const unsigned char* field) {
  padded_key key = key_at(field);
  if constexpr (std::endian::native == std::endian::little) {
    // A word's lowest flagged byte is its first zero byte. Its flags less
    // one keep every bit below that flag, and above it only other flags,
    // which stand on zero bytes: a word ANDed with them keeps the bytes
    // before its first zero byte and clears the others.
    const std::uint64_t first = zero_byte_flags(key.front);
    if (first != 0) {
      return {key.front & (first - 1), 0};
    }
    const std::uint64_t second = zero_byte_flags(key.back);
    // No zero byte in the key's bytes: a name too long to be a key, filed
    // under its first RECIPIENT_KEY_MAX, the last byte cut.
    key.back &= second != 0 ? second - 1 : ~std::uint64_t{0} >> 8;
    return key;
  } else {
    unsigned char bytes[RECIPIENT_KEY_SIZE];
    std::memcpy(bytes, field, sizeof bytes);
    bool ended = false;
    for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
      ended = ended || bytes[b] == 0 || b == RECIPIENT_KEY_MAX;
      bytes[b] = ended ? 0 : bytes[b];
    }
    return key_at(bytes);
  }
}
