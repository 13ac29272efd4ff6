// Keys: the first RECIPIENT_KEY_MAX characters of a name, zero-padded to
// RECIPIENT_KEY_SIZE bytes so that two keys are equal exactly when all their
// bytes are; and the byte tricks that make one from a name or a record's
// name field.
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

// A key as two words, zero-padded: two keys are equal exactly when both words
// are.
struct padded_key {
  std::uint64_t words[2];
};

// The key a name is filed under: its first RECIPIENT_KEY_MAX characters.
inline padded_key key_of(std::string_view name) {
  const std::size_t kept = name.size() < RECIPIENT_KEY_MAX ? name.size() : RECIPIENT_KEY_MAX;
  char bytes[RECIPIENT_KEY_SIZE] = {};
  std::memcpy(bytes, name.data(), kept);
  padded_key key{{0, 0}};
  std::memcpy(key.words, bytes, sizeof key.words);
  return key;
}

// The bytes of `word` before the first zero byte, in memory order, and
// whether there was one. Words are loaded from memory in the host's order.
inline std::uint64_t keep_before_zero(std::uint64_t word, bool& found_zero) {
  if constexpr (std::endian::native == std::endian::little) {
    // The lowest byte whose high bit survives this is the first zero byte;
    // bytes above it may be flagged too, but they are cut anyway.
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    const std::uint64_t zeros = (word - ONES) & ~word & HIGHS;
    found_zero = zeros != 0;
    if (!found_zero) {
      return word;
    }
    const int kept_bits = std::countr_zero(zeros) & ~7;
    return kept_bits == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - kept_bits));
  } else {
    unsigned char bytes[sizeof word];
    std::memcpy(bytes, &word, sizeof word);
    found_zero = false;
    for (unsigned char& byte : bytes) {
      found_zero = found_zero || byte == 0;
      byte = found_zero ? 0 : byte;
    }
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
}

inline padded_key key_of_field(const unsigned char* field) {
  padded_key key{{0, 0}};
  std::memcpy(key.words, field, sizeof key.words);
  bool found_zero = false;
  key.words[0] = keep_before_zero(key.words[0], found_zero);
  if (found_zero) {
    key.words[1] = 0;
    return key;
  }
  key.words[1] = keep_before_zero(key.words[1], found_zero);
  if (!found_zero) {
    // Sixteen bytes without an end: a name too long to be a key, filed
    // under its first RECIPIENT_KEY_MAX.
    char bytes[RECIPIENT_KEY_SIZE];
    std::memcpy(bytes, key.words, sizeof bytes);
    bytes[RECIPIENT_KEY_MAX] = '\0';
    std::memcpy(key.words, bytes, sizeof bytes);
  }
  return key;
}
