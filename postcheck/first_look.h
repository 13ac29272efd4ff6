// Where the walk looks first. The walk compares the wanted key with a group
// of keys at a few positions at once, and leaves the group when no key
// matches there; what it pays for is a key that matches without being the
// wanted one, and each position it looks at. So it looks where the fewest
// pairs of keys agree, at as many positions as pay for themselves: chosen
// from a sample of the keys as the index grows. Where the walk looks
// changes no answer, only how soon it leaves a group.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recipient_key.h"

// How many positions the walk looks at. Never fewer than three: two would
// save instructions on names that two positions part, random ones, but none
// on those that they do not (a guest among other guests), which would then
// cost nearly half as much again as random names. At most six: where a byte
// tells a bit or less, as in names of two letters, a seventh cost more than
// it kept out on every shape measured (docs/performance.md).
inline constexpr std::size_t FEWEST_LOOKED_AT = 3;
inline constexpr std::size_t MOST_LOOKED_AT = 6;

// The positions of a key in the order the walk looks at them: the first
// `looked_at` of them, then the others.
struct first_look {
  std::size_t looked_at = FEWEST_LOOKED_AT;
  std::uint8_t order[RECIPIENT_KEY_SIZE] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// The keys a choice is made from, and its room to order them. Enough that a
// crowd of look-alikes of one name in fifty shows about five times; more
// would make each choice dearer, and the choices where every message is a
// new name a large part of the work (docs/performance.md).
inline constexpr std::size_t SAMPLED_KEYS = 128;

struct key_sample {
  unsigned char keys[SAMPLED_KEYS][RECIPIENT_KEY_SIZE];
  // The keys' numbers in an order that brings together those that agree at
  // the positions chosen so far, and the run of such keys that each is in.
  std::uint16_t order[SAMPLED_KEYS];
  std::uint16_t run[SAMPLED_KEYS];
  std::uint16_t scratch[SAMPLED_KEYS];
};

// Chooses from the first `taken` keys of `sample` (at most SAMPLED_KEYS),
// for an index of `keys` keys: one position at a time, each the one at
// which, with those chosen before it, the fewest pairs of sampled keys
// agree, the earliest of equal ones; and stops when the next would cost a
// walk more than the keys it keeps out would. Counting pairs at all the
// chosen positions at once, rather than at each alone, tells positions that
// vary together (the letters of a syllable, AAAA or BBBB) from positions
// that vary apart.
first_look choose_first_look(key_sample& sample, std::size_t taken, std::uint64_t keys);
