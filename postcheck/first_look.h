// Where the walk of the recipient index looks first. It first compares four
// key positions of a group of keys, and leaves the group at once when no key
// of it matches the wanted key there. This holds the statistics of the keys'
// bytes that choose those positions, and the choice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "recipient_key.h"

// Where the keys differ. The walk first looks at four key positions, and
// leaves a group at once when no key of it matches the wanted key there.
// Most names differ in their first letters, and a small index is soon
// walked, so that is where it looks first; but names often share their
// first letters (Guest1234, [KoS]Aldric, Sir Aldric), so in a larger index
// it looks first where sampled keys agree with each other least. And a walk that meets a group
// passing that look in vain, as a numbered guest among players whose names differ in their first
// letters does, looks from then on where the wanted key's own bytes are rarest. Which positions are
// looked at first changes no answer, only how soon a group is left.
//
// The positions looked at first, in the order they lie in a key.
inline constexpr std::size_t FIRST_LOOK_POSITIONS = 4;
using look_positions = std::array<std::size_t, FIRST_LOOK_POSITIONS>;
inline constexpr look_positions FIRST_POSITIONS = {0, 1, 2, 3};

struct key_positions {
  std::uint64_t keys = 0;  // how many keys are counted
  // holders[b][v]: how many keys hold the byte value v at position b.
  std::uint32_t holders[RECIPIENT_KEY_SIZE][256] = {};
  // The sum over v of holders[b][v] squared: how alike the keys are at b,
  // the chance that two keys hold the same byte there times keys squared. A
  // position that only some keys reach, or where most keys hold the same
  // letter, counts as the poor filter it is.
  std::uint64_t alike[RECIPIENT_KEY_SIZE] = {};
  // The positions looked at first (choose_first_look): where sampled keys
  // agree least, or the first positions when those are about as good.
  // `alike` breaks ties.
  look_positions looked_at_first = FIRST_POSITIONS;
};

// Counts the bytes of a new node's key.
void count_key_bytes(key_positions& positions, const unsigned char* bytes);

// A sample of the index's keys, taken by stride from every block.
inline constexpr std::size_t SAMPLED_KEYS = 4096;
using sampled_keys = unsigned char[SAMPLED_KEYS][RECIPIENT_KEY_SIZE];

// Chooses positions.looked_at_first from `taken` sampled keys.
void choose_first_look(key_positions& positions, const sampled_keys& sampled, std::size_t taken);

// The four positions where the fewest keys hold the bytes that `key` holds
// there.
look_positions rarest_positions(const key_positions& positions, padded_key key);
