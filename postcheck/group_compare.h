// The compare of a group of WALK_GROUP keys with the wanted one, in two
// forms: SSE2 on x86-64, where every processor has it, and 64-bit words
// elsewhere. The keys of a group are stored byte by byte: row b holds byte b
// of each of the group's keys, so one compare tests one position of them
// all. Everything here is inlined into the walk whatever the build's
// optimisation: there is no link-time optimisation to do it across files.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recipient_key.h"

#if defined(__SSE2__) && defined(__x86_64__)
#define VECTOR_KEYS 1
#include <emmintrin.h>
#endif

// The walk's first look is unrolled whatever the build's optimisation: GCC
// unrolls it at -O3 but not at -O2, as distributions build, where it cost a
// third more time.
#define UNROLLED _Pragma("GCC unroll 16")

// And the pieces of the walk's compare are inlined whatever the build: at -O2
// GCC keeps the wanted key's sixteen vectors in a call of their own, and
// the walk then reads them back from memory.
#define ALWAYS_INLINE [[gnu::always_inline]] inline

// The walk compares the keys of this many nodes at once, and only then looks
// at the outcome, so that where a name is found costs no mispredicted branch
// in a short list.
inline constexpr std::size_t WALK_GROUP = 16;

using group_keys = unsigned char[RECIPIENT_KEY_SIZE][WALK_GROUP];

// The compare, in two steps. The first look compares FIRST_LOOK_POSITIONS
// positions of the keys of a group, all of the group's keys at once. Most
// groups are left after it: no key of theirs matches the wanted one there.
// With fewer positions, more groups would go on to the whole compare, and
// which ones would be a branch guessed wrong every other time. The rest of
// the compare then tells which keys, if any, equal the wanted one in every
// position.
//
// The positions looked at first are four in a row where that filters about
// as well, a group's bytes at them 64 bytes in a row, and otherwise any four:
// names can vary at two places apart (AAAAx---y------). A group's rows lie
// within its 256 bytes, so a first look reads at most four short runs of
// them.

// What follows gives, in two forms, the pieces of the compare:
// - wanted_key and wanted_in_every_lane: byte b of the key, once for every key of a group;
// - group_match: which keys of a group have matched so far, and
//   match_at(match, keys, b, byte): compare one more position;
// - matched(match): a bit per key that matched every position compared.
#ifdef VECTOR_KEYS
// bytes[b] holds byte b of the key in every lane.
struct wanted_key {
  __m128i bytes[RECIPIENT_KEY_SIZE];
};

ALWAYS_INLINE wanted_key wanted_in_every_lane(padded_key key) {
  // From the words as they stand in registers: a 16-byte load of the two
  // words just stored would wait for the stores to leave the core.
  const __m128i whole = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(key.words[0])),
                                           _mm_cvtsi64_si128(static_cast<long long>(key.words[1])));
  // Doubling each byte twice makes four copies of each, four bytes to a
  // vector; a shuffle of dwords then fills a vector with one of them.
  const __m128i pairs[2] = {_mm_unpacklo_epi8(whole, whole), _mm_unpackhi_epi8(whole, whole)};
  wanted_key wanted;
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i quads[2] = {_mm_unpacklo_epi16(pairs[half], pairs[half]),
                              _mm_unpackhi_epi16(pairs[half], pairs[half])};
    for (std::size_t q = 0; q < 2; ++q) {
      __m128i* four = wanted.bytes + 8 * half + 4 * q;
      four[0] = _mm_shuffle_epi32(quads[q], 0x00);
      four[1] = _mm_shuffle_epi32(quads[q], 0x55);
      four[2] = _mm_shuffle_epi32(quads[q], 0xAA);
      four[3] = _mm_shuffle_epi32(quads[q], 0xFF);
    }
  }
  return wanted;
}

using key_byte_lanes = __m128i;

// A lane of all ones for each key of the group that has matched so far.
struct group_match {
  __m128i lanes = _mm_set1_epi8(-1);
};

ALWAYS_INLINE void match_at(group_match& match, const unsigned char* row,
                            const key_byte_lanes& byte) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  const __m128i keys = _mm_load_si128(reinterpret_cast<const __m128i*>(row));
  match.lanes = _mm_and_si128(match.lanes, _mm_cmpeq_epi8(keys, byte));
}

ALWAYS_INLINE std::uint32_t matched(const group_match& match) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(match.lanes));
}
#else
// The same with 64-bit words, eight keys' bytes to a word. bytes[b] holds
// byte b of the key in every byte.
struct wanted_key {
  std::uint64_t bytes[RECIPIENT_KEY_SIZE];
};

ALWAYS_INLINE wanted_key wanted_in_every_lane(padded_key key) {
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  wanted_key wanted;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    wanted.bytes[b] = bytes[b] * std::uint64_t{0x0101010101010101};
  }
  return wanted;
}

using key_byte_lanes = std::uint64_t;

inline constexpr std::size_t WORDS = WALK_GROUP / sizeof(std::uint64_t);

// Per key byte: zero while every byte of that key compared so far matched.
struct group_match {
  std::uint64_t differ[WORDS] = {};
};

ALWAYS_INLINE void match_at(group_match& match, const unsigned char* row,
                            const key_byte_lanes& byte) {
  UNROLLED
  for (std::size_t w = 0; w < WORDS; ++w) {
    std::uint64_t keys;
    std::memcpy(&keys, row + w * sizeof keys, sizeof keys);
    match.differ[w] |= keys ^ byte;
  }
}

inline constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

// A word whose bytes are zero where the bytes of `word` are, 0x80 elsewhere:
// exact for every byte, as no carry leaves a byte.
inline std::uint64_t nonzero_bytes(std::uint64_t word) {
  return (((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & ~LOW_SEVEN_BITS;
}

// Bit k set when byte k of `word`, counted in memory order, is zero.
inline std::uint32_t zero_byte_mask(std::uint64_t word) {
  const std::uint64_t zeros = ~nonzero_bytes(word) & ~LOW_SEVEN_BITS;
  // Each byte's flag moves to its own bit of the top byte; no two products
  // meet.
  auto mask = static_cast<std::uint32_t>(((zeros >> 7) * 0x0102040810204080u) >> 56);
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

ALWAYS_INLINE std::uint32_t matched(const group_match& match) {
  static_assert(WORDS == 2);
  return zero_byte_mask(match.differ[0]) | zero_byte_mask(match.differ[1]) << 8;
}
#endif
static_assert(WALK_GROUP <= 32, "a group's outcome fits a 32-bit mask");

// The rest of the compare of a group whose keys in `match` passed the first
// look, from position FROM on: the keys that equal the wanted one.
template <std::size_t FROM>
ALWAYS_INLINE std::uint32_t compare_from(const group_keys& keys, const wanted_key& wanted,
                                         group_match match) {
  // Not unrolled: at -O3 that took 1.08 times as long for random names
  // (the wanted key's vectors no longer stay in registers), and -O2 is as
  // fast without it (fastest of 30 rounds against the build before: 0.95 at
  // -O3, 0.98 at -O2).
  for (std::size_t b = FROM; b < RECIPIENT_KEY_SIZE; ++b) {
    match_at(match, keys[b], wanted.bytes[b]);
  }
  return matched(match);
}
