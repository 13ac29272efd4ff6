// Where the walk looks first: the choice from a sample of keys, and the
// rarest positions of a key, from the counts of every key's bytes.
#include "first_look.h"

#include <algorithm>
#include <bit>

namespace {

// A key with 0xFF at each of `positions` (a bit each), 0 elsewhere.
padded_key byte_mask(std::uint32_t positions) {
  unsigned char mask[RECIPIENT_KEY_SIZE];
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    mask[b] = (positions >> b & 1u) != 0 ? 0xFF : 0;
  }
  return key_at(mask);
}

// The sampled key at `at` with only its bytes under `mask` kept: two such
// keys are equal exactly when the keys agree there.
padded_key bytes_at(const unsigned char* at, const padded_key& mask) {
  const padded_key key = key_at(at);
  return {key.front & mask.front, key.back & mask.back};
}

// The pairs of sampled keys that agree at every position of `chosen` and at
// position b, a key paired with itself included: the sum, over the runs of
// keys that `order` brings together for agreeing at `chosen`, of the
// squares of how many keys of the run hold each byte at b.
std::uint64_t agreeing_pairs(const sampled_keys& sampled, const std::uint16_t* order,
                             std::size_t taken, std::uint32_t chosen, std::size_t b) {
  std::uint32_t holders[256] = {};
  std::uint64_t pairs = 0;
  const padded_key mask = byte_mask(chosen);
  std::size_t run = 0;
  padded_key run_bytes = bytes_at(sampled[order[0]], mask);
  for (std::size_t i = 0; i < taken; ++i) {
    const unsigned char* key = sampled[order[i]];
    if (const padded_key bytes = bytes_at(key, mask); !(bytes == run_bytes)) {
      for (; run < i; ++run) {
        holders[sampled[order[run]][b]] = 0;
      }
      run_bytes = bytes;
    }
    std::uint32_t& held = holders[key[b]];
    pairs += 2 * std::uint64_t{held} + 1;  // (n + 1)^2 - n^2
    ++held;
  }
  return pairs;
}

// Orders the first `taken` of `order` by the sampled keys' byte at b,
// keeping the order of keys with equal bytes; `scratch` holds as many.
void sort_by_byte(const sampled_keys& sampled, std::uint16_t* order, std::uint16_t* scratch,
                  std::size_t taken, std::size_t b) {
  std::size_t starts[257] = {};
  for (std::size_t i = 0; i < taken; ++i) {
    ++starts[sampled[order[i]][b] + 1];
  }
  for (std::size_t v = 1; v <= 256; ++v) {
    starts[v] += starts[v - 1];
  }
  for (std::size_t i = 0; i < taken; ++i) {
    scratch[starts[sampled[order[i]][b]]++] = order[i];
  }
  std::copy(scratch, scratch + taken, order);
}

}  // namespace

void count_key_bytes(key_positions& positions, const unsigned char* bytes) {
  ++positions.keys;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    ++positions.holders[b][bytes[b]];
  }
}

void choose_first_look(key_positions& positions, const sampled_keys& sampled, std::size_t taken) {
  if (taken == 0) {
    return;
  }
  // The sampled keys in an order that brings together those agreeing at
  // the positions chosen so far: the sample's order, for counting; the
  // index is never sorted.
  static_assert(SAMPLED_KEYS <= UINT16_MAX + 1, "a sampled key's place fits 16 bits");
  std::uint16_t order[SAMPLED_KEYS];
  std::uint16_t scratch[SAMPLED_KEYS];
  for (std::size_t i = 0; i < taken; ++i) {
    order[i] = static_cast<std::uint16_t>(i);
  }
  std::uint32_t chosen = 0;
  for (std::size_t step = 0; step < FIRST_LOOK_POSITIONS; ++step) {
    std::size_t best = RECIPIENT_KEY_SIZE;
    std::uint64_t fewest = 0;
    for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
      if ((chosen >> b & 1u) != 0) {
        continue;
      }
      const std::uint64_t pairs = agreeing_pairs(sampled, order, taken, chosen, b);
      if (best == RECIPIENT_KEY_SIZE || pairs < fewest) {
        best = b;
        fewest = pairs;
      }
    }
    chosen |= 1u << best;
    // Sorted by the bytes at every position chosen, a position at a time
    // from the last: each a stable counting sort, which keeps the order of
    // the positions sorted before it among keys equal at it.
    for (std::uint32_t left = chosen; left != 0;) {
      const auto b = static_cast<std::size_t>(31 - std::countl_zero(left));
      left &= ~(1u << b);
      sort_by_byte(sampled, order, scratch, taken, b);
    }
  }
  for (std::size_t& position : positions.looked_at_first) {
    position = static_cast<std::size_t>(std::countr_zero(chosen));
    chosen &= chosen - 1;
  }
}

// The positions where the fewest keys hold the bytes that `key` holds
// there, the earliest of equal ones. On the path of a walk that met a group
// in vain: a count and its position packed in one word, so that one compare
// orders both; the least kept by insertion, most counts passing with one
// compare; and the loop unrolled, so that each count is one load.
look_positions rarest_positions(const key_positions& positions, padded_key key) {
  constexpr std::size_t LEAST = FIRST_LOOK_POSITIONS;
  std::uint64_t least[LEAST];
  for (std::uint64_t& kept : least) {
    kept = ~std::uint64_t{0};
  }
#pragma GCC unroll 16
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    const std::uint64_t count = std::uint64_t{positions.holders[b][key_byte(key, b)]} << 4 | b;
    if (count < least[LEAST - 1]) {
      std::size_t at = LEAST - 1;
      for (; at > 0 && least[at - 1] > count; --at) {
        least[at] = least[at - 1];
      }
      least[at] = count;
    }
  }
  // In the order they lie in a key.
  std::uint32_t mask = 0;
  for (const std::uint64_t chosen : least) {
    mask |= 1u << (chosen & 15);
  }
  look_positions rarest;
  for (std::size_t& position : rarest) {
    position = static_cast<std::size_t>(std::countr_zero(mask));
    mask &= mask - 1;
  }
  return rarest;
}
