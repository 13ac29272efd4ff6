// The compare of the wanted key with a group of WALK_GROUP keys, a position
// at a time, in two forms: SSE2 on x86-64, where every processor has it, and
// 64-bit words elsewhere (or wherever POSTCHECK_PORTABLE_KEYS is defined, as
// the tests do, so that the form that other processors run is tested on
// x86-64 too). A group's keys are stored byte by byte, a row for each
// position, so that one compare tests one position of them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "first_look.h"
#include "recipient_key.h"

#if defined(__SSE2__) && defined(__x86_64__) && !defined(POSTCHECK_PORTABLE_KEYS)
#define POSTCHECK_VECTOR_KEYS 1
#include <emmintrin.h>
#endif

// Where the build optimises, the walk's pieces are inlined into its loop,
// whose speed they are. An unoptimised build (Debug, the sanitizers') keeps
// its calls, so that the walk's copies for each count of positions do not
// all share one frame on the stack.
#ifdef __OPTIMIZE__
#define POSTCHECK_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define POSTCHECK_ALWAYS_INLINE inline
#endif

// One vector compare tests a position of this many keys at once: a group.
inline constexpr std::size_t WALK_GROUP = 16;
static_assert(2 * WALK_GROUP <= 32, "two groups' outcomes fit a 32-bit mask");

#ifdef POSTCHECK_VECTOR_KEYS
// A byte of the wanted key in every lane.
using key_lanes = __m128i;
// The outcome of a first look: a lane of all ones for each key that matched.
using group_hits = __m128i;

POSTCHECK_ALWAYS_INLINE key_lanes in_every_lane(unsigned char byte) {
  // The byte in four, then that in four: a multiply and a shuffle, where
  // GCC's own way unpacks twice.
  return _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(byte * 0x01010101u)), 0);
}

POSTCHECK_ALWAYS_INLINE group_hits row_matches(const unsigned char* row, key_lanes byte) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  return _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(row)), byte);
}

POSTCHECK_ALWAYS_INLINE group_hits both(group_hits a, group_hits b) {
  return _mm_and_si128(a, b);
}

// Bit j for key j of the group.
POSTCHECK_ALWAYS_INLINE std::uint32_t hit_lanes(group_hits hits) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}

// Whether the keys at a and b, each aligned to its size, are equal.
POSTCHECK_ALWAYS_INLINE bool same_key(const unsigned char* a, const unsigned char* b) {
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
static_assert(WALK_GROUP == 2 * sizeof(std::uint64_t), "a group's bytes in two words");

POSTCHECK_ALWAYS_INLINE key_lanes in_every_lane(unsigned char byte) {
  return byte * std::uint64_t{0x0101010101010101};
}

POSTCHECK_ALWAYS_INLINE group_hits row_matches(const unsigned char* row, key_lanes byte) {
  std::uint64_t words[2];
  std::memcpy(words, row, sizeof words);
  return {{words[0] ^ byte, words[1] ^ byte}};
}

POSTCHECK_ALWAYS_INLINE group_hits both(group_hits a, group_hits b) {
  return {{a.differ[0] | b.differ[0], a.differ[1] | b.differ[1]}};
}

POSTCHECK_ALWAYS_INLINE std::uint32_t hit_lanes(group_hits hits) {
  return zero_byte_mask(hits.differ[0]) | zero_byte_mask(hits.differ[1]) << 8;
}

POSTCHECK_ALWAYS_INLINE bool same_key(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, RECIPIENT_KEY_SIZE) == 0;
}
#endif

// The keys of the group whose rows start at `rows` that match the wanted
// key in the rows at `offsets` (a row's bytes from the group's first), each
// against the wanted key's byte there, in every lane.
template <std::size_t ROWS>
POSTCHECK_ALWAYS_INLINE group_hits first_look_at(const unsigned char* rows,
                                                 const key_lanes (&wanted)[ROWS],
                                                 const std::size_t (&offsets)[ROWS]) {
  static_assert(ROWS <= MOST_LOOKED_AT);
  group_hits hits = row_matches(rows + offsets[0], wanted[0]);
#pragma GCC unroll MOST_LOOKED_AT
  for (std::size_t r = 1; r < ROWS; ++r) {
    hits = both(hits, row_matches(rows + offsets[r], wanted[r]));
  }
  return hits;
}
