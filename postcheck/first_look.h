// Where the walk of a larger index looks first. The walk compares the keys of
// a group at FIRST_LOOK_POSITIONS positions at once, and leaves the group
// when no key matches the wanted one there; what it pays for is a key that
// does without being the wanted one. So it looks first where the fewest
// pairs of keys agree: chosen from a sample of the keys as the index grows.
// And once it has met such look-alikes in vain, as a numbered guest among
// players with other names does, it looks from then on where the wanted
// key's own bytes are rarest, from counts of every key's bytes. Where the
// walk looks changes no answer, only how soon it leaves a group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "recipient_key.h"

// Three positions: a group's look is then six instructions and two ANDs,
// and a fourth costs more than the look-alikes it keeps out (four cost 1.17
// to 1.19 times the instructions per message of three on five shapes of
// 1,000 names in a million records, syllables, random, numbered, clan and
// trap; as much on the mixed shape).
inline constexpr std::size_t FIRST_LOOK_POSITIONS = 3;

// Positions in a key, in the order they lie in it.
using look_positions = std::array<std::size_t, FIRST_LOOK_POSITIONS>;

struct key_positions {
  std::uint64_t keys = 0;  // how many keys are counted
  // holders[b][v]: how many keys hold the byte value v at position b.
  std::uint32_t holders[RECIPIENT_KEY_SIZE][256] = {};
  // Where the walk looks first, once chosen (choose_first_look).
  look_positions looked_at_first = {0, 1, 2};
};

// Counts the bytes of a new node's key.
void count_key_bytes(key_positions& positions, const unsigned char* bytes);

// A sample of the index's keys. 1,024: a sample of 4,096 cost 1.26 times
// the instructions per message where 10,000 names have a message each, and
// chose no better; one of 256 chose worse for 10,000 names.
inline constexpr std::size_t SAMPLED_KEYS = 1024;
using sampled_keys = unsigned char[SAMPLED_KEYS][RECIPIENT_KEY_SIZE];

// Chooses positions.looked_at_first from `taken` sampled keys (at most
// SAMPLED_KEYS): one position at a time, each the one at which, with those
// chosen before it, the fewest pairs of sampled keys agree, the earliest of
// equal ones. Counting pairs at all the chosen positions at once, rather
// than each position alone, tells positions that vary together (the letters
// of a syllable, AAAA or BBBB) from positions that vary apart.
void choose_first_look(key_positions& positions, const sampled_keys& sampled, std::size_t taken);

// The positions where the fewest keys hold the bytes that `key` holds there.
look_positions rarest_positions(const key_positions& positions, padded_key key);
