// The first look of the walk at a group of WALK_GROUP keys, in two forms:
// SSE2 on x86-64, where every processor has it, and 64-bit words elsewhere.
// A group's keys are stored byte by byte, row b holding byte b of each of
// them, so that one compare tests one position of them all: the first look
// compares a few rows (three chosen, or a small index's first four) with
// the wanted key's bytes there, and tells the keys that match it in all of
// them. Everything here is inlined into the walk whatever the build's
// optimisation: at -O2 GCC would keep some of it in calls of its own, and
// there is no link-time optimisation to inline it across files.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "first_look.h"
#include "recipient_key.h"

#if defined(__SSE2__) && defined(__x86_64__)
#define VECTOR_KEYS 1
#include <emmintrin.h>
#endif

#define ALWAYS_INLINE [[gnu::always_inline]] inline

// One vector compare tests a position of this many keys at once: a group.
inline constexpr std::size_t WALK_GROUP = 16;
static_assert(WALK_GROUP <= 32, "a group's outcome fits a 32-bit mask");

// A group's keys: keys[b][j] is byte b of key j.
using group_keys = unsigned char[RECIPIENT_KEY_SIZE][WALK_GROUP];

#ifdef VECTOR_KEYS
// A byte of the wanted key in every lane.
using key_lanes = __m128i;
// The outcome of a first look: a lane of all ones for each key that matched.
using group_hits = __m128i;

ALWAYS_INLINE key_lanes in_every_lane(unsigned char byte) {
  return _mm_set1_epi8(static_cast<char>(byte));
}

ALWAYS_INLINE group_hits row_matches(const unsigned char* row, key_lanes byte) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  return _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(row)), byte);
}

ALWAYS_INLINE group_hits both(group_hits a, group_hits b) {
  return _mm_and_si128(a, b);
}

ALWAYS_INLINE bool any_hit(group_hits a, group_hits b) {
  return _mm_movemask_epi8(_mm_or_si128(a, b)) != 0;
}

// Bit j for key j of the group.
ALWAYS_INLINE std::uint32_t hit_lanes(group_hits hits) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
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

inline constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

ALWAYS_INLINE bool any_hit(group_hits a, group_hits b) {
  return (zero_byte_flags(a.differ[0]) | zero_byte_flags(a.differ[1]) |
          zero_byte_flags(b.differ[0]) | zero_byte_flags(b.differ[1])) != 0;
}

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

ALWAYS_INLINE std::uint32_t hit_lanes(group_hits hits) {
  return zero_byte_mask(hits.differ[0]) | zero_byte_mask(hits.differ[1]) << 8;
}
#endif

// What the first look compares: the rows of a group at the positions looked
// at first, as byte offsets within its keys, and the wanted key's byte at
// each, in every lane.
struct group_look {
  static constexpr std::size_t COUNT = FIRST_LOOK_POSITIONS;
  std::size_t rows[COUNT];
  key_lanes bytes[COUNT];
};

ALWAYS_INLINE group_look look_for(const padded_key& key, const look_positions& positions) {
  // The key's bytes read from memory: a byte at a position known only when
  // running costs one load there, against a choice of word and a shift.
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  store_key(key, bytes);
  group_look look;
  for (std::size_t i = 0; i < group_look::COUNT; ++i) {
    look.rows[i] = positions[i] * WALK_GROUP;
    look.bytes[i] = in_every_lane(bytes[positions[i]]);
  }
  return look;
}

// The look of a small index, at its first four positions, whose rows are
// known when compiling: there a walk is too short for its set-up not to
// count, and a fourth row costs less than the look-alikes that three would
// let through among names that share their first letters.
struct first_positions_look {
  static constexpr std::size_t COUNT = 4;
  static constexpr std::size_t rows[COUNT] = {0, WALK_GROUP, 2 * WALK_GROUP, 3 * WALK_GROUP};
  key_lanes bytes[COUNT];
};

ALWAYS_INLINE first_positions_look look_at_first_positions(const padded_key& key) {
  first_positions_look look;
#ifdef VECTOR_KEYS
  if constexpr (std::endian::native == std::endian::little) {
    // Each of the first four bytes doubled twice, a dword each, then each
    // dword in every lane: seven instructions from a register, no memory.
    __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(key.front));
    bytes = _mm_unpacklo_epi8(bytes, bytes);
    bytes = _mm_unpacklo_epi16(bytes, bytes);
    look.bytes[0] = _mm_shuffle_epi32(bytes, 0x00);
    look.bytes[1] = _mm_shuffle_epi32(bytes, 0x55);
    look.bytes[2] = _mm_shuffle_epi32(bytes, 0xAA);
    look.bytes[3] = _mm_shuffle_epi32(bytes, 0xFF);
    return look;
  }
#endif
  for (std::size_t i = 0; i < first_positions_look::COUNT; ++i) {
    look.bytes[i] = in_every_lane(key_byte(key, i));
  }
  return look;
}

// The first look at the group whose keys start at `keys`.
template <class Look>
ALWAYS_INLINE group_hits first_look_at(const unsigned char* keys, const Look& look) {
  group_hits hits = row_matches(keys + look.rows[0], look.bytes[0]);
#pragma GCC unroll 4
  for (std::size_t i = 1; i < Look::COUNT; ++i) {
    hits = both(hits, row_matches(keys + look.rows[i], look.bytes[i]));
  }
  return hits;
}
