// The first look of the walk at a group of WALK_GROUP keys, in two forms:
// SSE2 on x86-64, where every processor has it, and 64-bit words elsewhere.
// A group's keys are stored byte by byte, a row for each position that the
// walk may look at, so that one compare tests one position of them all: the
// first look compares the group's first rows with the wanted key's bytes
// there, and tells the keys that match it in all of them. Everything here
// is inlined into the walk (ALWAYS_INLINE).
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

// Inlined into the walk whatever the level of optimisation; an unoptimised
// build (Debug, the sanitizers') keeps calls, so that the walk's copies for
// each count of positions do not all share one frame on the stack.
#ifdef __OPTIMIZE__
#define ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ALWAYS_INLINE inline
#endif

// One vector compare tests a position of this many keys at once: a group.
inline constexpr std::size_t WALK_GROUP = 16;
static_assert(WALK_GROUP <= 32, "a group's outcome fits a 32-bit mask");

#ifdef VECTOR_KEYS
// A byte of the wanted key in every lane.
using key_lanes = __m128i;
// The outcome of a first look: a lane of all ones for each key that matched.
using group_hits = __m128i;

ALWAYS_INLINE key_lanes in_every_lane(unsigned char byte) {
  // The byte in four, then that in four: a multiply and a shuffle, where
  // GCC's own way unpacks twice.
  return _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(byte * 0x01010101u)), 0);
}

ALWAYS_INLINE group_hits row_matches(const unsigned char* row, key_lanes byte) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  return _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(row)), byte);
}

ALWAYS_INLINE group_hits both(group_hits a, group_hits b) {
  return _mm_and_si128(a, b);
}

// Bit j for key j of the group.
ALWAYS_INLINE std::uint32_t hit_lanes(group_hits hits) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}

// Whether the keys at a and b, each aligned to its size, are equal.
ALWAYS_INLINE bool same_key(const unsigned char* a, const unsigned char* b) {
  const __m128i equal = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(b)));
  return _mm_movemask_epi8(equal) == 0xFFFF;
}
#else
// The same with 64-bit words, eight keys' bytes to a word.
using key_lanes = std::uint64_t;
// Per key byte: zero where the key matched at every position looked at.
struct group_hits {
  std::uint64_t differ[2];
};
inline constexpr std::size_t WORDS = WALK_GROUP / sizeof(std::uint64_t);
static_assert(WORDS == 2);

ALWAYS_INLINE key_lanes in_every_lane(unsigned char byte) {
  return byte * std::uint64_t{0x0101010101010101};
}

ALWAYS_INLINE group_hits row_matches(const unsigned char* row, key_lanes byte) {
  group_hits hits;
  std::memcpy(hits.differ, row, sizeof hits.differ);
  hits.differ[0] ^= byte;
  hits.differ[1] ^= byte;
  return hits;
}

ALWAYS_INLINE group_hits both(group_hits a, group_hits b) {
  return {{a.differ[0] | b.differ[0], a.differ[1] | b.differ[1]}};
}

// copy begins: the zero bytes of a word, as in rosterlist/player_record.cpp
inline constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

// Bit k set when byte k of `word`, counted in memory order, is zero; exact
// for every byte, as no carry leaves a byte.
inline std::uint32_t zero_byte_mask(std::uint64_t word) {
  const std::uint64_t nonzero = (((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word);
  const std::uint64_t zeros = ~nonzero & ~LOW_SEVEN_BITS;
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
// copy ends

ALWAYS_INLINE std::uint32_t hit_lanes(group_hits hits) {
  return zero_byte_mask(hits.differ[0]) | zero_byte_mask(hits.differ[1]) << 8;
}

ALWAYS_INLINE bool same_key(const unsigned char* a, const unsigned char* b) {
  return key_at(a) == key_at(b);
}
#endif

// The first look at the group whose rows start at `rows`: its first ROWS
// rows, against the wanted key's byte at each, in every lane.
template <std::size_t ROWS>
ALWAYS_INLINE group_hits first_look_at(const unsigned char* rows, const key_lanes (&wanted)[ROWS]) {
  group_hits hits = row_matches(rows, wanted[0]);
#pragma GCC unroll 6
  for (std::size_t r = 1; r < ROWS; ++r) {
    hits = both(hits, row_matches(rows + r * WALK_GROUP, wanted[r]));
  }
  return hits;
}
