// Where the walk looks first. The walk compares the wanted key with a group
// of keys at a few positions at once, and leaves the group when no key
// matches there; what it pays for is a key that matches without being the
// wanted one, and each position it looks at. So it looks where the fewest
// pairs of keys agree, at as many positions as pay for themselves: chosen
// as the index grows, from a sample of its keys and the counts of every
// key's bytes. Where the walk looks changes no answer, only how soon it
// leaves a group.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recipient_key.h"

// How many positions the walk looks at. Never fewer than three: two cost
// fewer instructions on names that two positions part, random ones (a
// fifth fewer), but hardly fewer on those that they do not (a guest among
// other guests), which would then cost half as much again as random names.
// At most six: five cost 12% more on names of two letters in random case, a
// seventh 10% more where names differ at moving positions
// (docs/performance.md).
inline constexpr std::size_t FEWEST_LOOKED_AT = 3;
inline constexpr std::size_t MOST_LOOKED_AT = 6;

// The positions of a key in the order the walk looks at them: the first
// `looked_at` of them, then the others. The last position, zero in every
// key, stays last.
struct first_look {
  std::size_t looked_at = FEWEST_LOOKED_AT;
  std::uint8_t order[RECIPIENT_KEY_SIZE] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// How many keys hold each byte at each position (the last, zero in every
// key, counted too, as that costs nothing).
using key_byte_counts = std::uint32_t[RECIPIENT_KEY_SIZE][256];

// The keys that tell which positions vary together, and their classes.
// How often each position's bytes agree the counts of every key tell, so
// the sample need not be large: 256 cost as much or more on every file
// measured, and 512 on all but one, as each choice reads the whole sample,
// and the choices are a large part of the work where every message is a new
// name (docs/performance.md).
inline constexpr std::size_t SAMPLED_KEYS = 128;

struct key_sample {
  unsigned char keys[SAMPLED_KEYS][RECIPIENT_KEY_SIZE];
  // Each key's class: the keys that agree at every position chosen so far
  // share one.
  std::uint8_t of_class[SAMPLED_KEYS];
  std::uint8_t next_class[SAMPLED_KEYS];
};

// Chooses, for an index of `keys` keys whose bytes `counts` counts, from the
// first `taken` of them in `sample` (at most SAMPLED_KEYS): one position at
// a time, each the one at which, with those chosen before it, the fewest
// pairs of keys agree, the earliest of equal ones; and stops when the next
// would cost a walk more than the keys it keeps out would. The pairs are
// counted at all the chosen positions at once in the sample, which tells
// positions that vary together (the letters of a syllable, AAAA or BBBB)
// from positions that vary apart; and are never taken to be fewer than
// every key's counts say, were positions to vary apart, so that a sample
// unlike the keys it was taken from cannot mislead the choice.
first_look choose_first_look(key_sample& sample, std::size_t taken, const key_byte_counts& counts,
                             std::uint64_t keys);
