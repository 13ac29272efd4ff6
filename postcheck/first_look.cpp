// The choice of where the walk looks first, from a sample of keys.
#include "first_look.h"

#include <algorithm>

#include "group_compare.h"

namespace {

// What a walk pays, in instructions, for each position it looks at, at
// every group of WALK_GROUP keys that it passes (a compare and an AND); and
// for each key that passes the first look in vain (its confirm, and the
// pass of its group). Measured: docs/performance.md.
constexpr std::uint64_t LOOK_COST_PER_GROUP = 3;
constexpr std::uint64_t PASSED_KEY_COST = 20;

// The pairs of sampled keys that agree at every position chosen so far and
// at position b, a key paired with itself included: the sum, over the runs
// of keys that agree at the positions chosen, which the sample's order
// brings together, of the squares of how many keys of the run hold each
// byte at b.
// `holders` counts how many keys of a run hold each byte at b: zero on
// entry, and left so, each run's counts put back to zero as it ends, so that
// a small sample costs little.
std::uint64_t agreeing_pairs(const key_sample& sample, std::size_t taken, std::size_t b,
                             std::uint32_t (&holders)[256]) {
  std::uint64_t pairs = 0;
  std::size_t run = 0;
  const auto zero_up_to = [&](std::size_t end) {
    for (; run < end; ++run) {
      holders[sample.keys[sample.order[run]][b]] = 0;
    }
  };
  for (std::size_t i = 0; i < taken; ++i) {
    const std::uint16_t key = sample.order[i];
    if (sample.run[key] != sample.run[sample.order[run]]) {
      zero_up_to(i);
    }
    std::uint32_t& held = holders[sample.keys[key][b]];
    pairs += 2 * std::uint64_t{held} + 1;  // (n + 1)^2 - n^2
    ++held;
  }
  zero_up_to(taken);
  return pairs;
}

// Orders the sample's first `taken` keys by their byte at b, keeping the
// order of keys with equal bytes.
void sort_by_byte(key_sample& sample, std::size_t taken, std::size_t b) {
  const auto byte_of = [&](std::uint16_t key) { return sample.keys[key][b]; };
  // A few keys by insertion: a counting sort's 256 counts would cost more.
  if (taken <= 64) {
    for (std::size_t i = 1; i < taken; ++i) {
      const std::uint16_t key = sample.order[i];
      std::size_t at = i;
      for (; at > 0 && byte_of(sample.order[at - 1]) > byte_of(key); --at) {
        sample.order[at] = sample.order[at - 1];
      }
      sample.order[at] = key;
    }
    return;
  }
  std::size_t starts[257] = {};
  for (std::size_t i = 0; i < taken; ++i) {
    ++starts[sample.keys[sample.order[i]][b] + 1];
  }
  for (std::size_t v = 1; v <= 256; ++v) {
    starts[v] += starts[v - 1];
  }
  for (std::size_t i = 0; i < taken; ++i) {
    sample.scratch[starts[sample.keys[sample.order[i]][b]]++] = sample.order[i];
  }
  std::copy(sample.scratch, sample.scratch + taken, sample.order);
}

// After the sort by position b: numbers anew the runs of keys that agree at
// every position chosen, b now among them. Within a run before, keys that
// hold one byte at b now lie together: a run ends where either changes.
void split_runs(key_sample& sample, std::size_t taken, std::size_t b) {
  std::uint16_t run = 0;
  std::uint16_t run_before = sample.run[sample.order[0]];
  unsigned char byte = sample.keys[sample.order[0]][b];
  for (std::size_t i = 0; i < taken; ++i) {
    const std::uint16_t key = sample.order[i];
    if (sample.run[key] != run_before || sample.keys[key][b] != byte) {
      ++run;
      run_before = sample.run[key];
      byte = sample.keys[key][b];
    }
    sample.run[key] = run;
  }
}

}  // namespace

first_look choose_first_look(key_sample& sample, std::size_t taken, std::uint64_t keys) {
  first_look look;
  if (taken < 2) {
    return look;
  }
  // The sampled keys in an order that brings together those agreeing at
  // the positions chosen so far: the sample's order, for counting; the
  // index is never sorted.
  static_assert(SAMPLED_KEYS <= UINT16_MAX + 1, "a sampled key's place fits 16 bits");
  for (std::size_t i = 0; i < taken; ++i) {
    sample.order[i] = static_cast<std::uint16_t>(i);
    sample.run[i] = 0;
  }
  std::uint32_t holders[256] = {};
  // A position pays for itself when the pairs it parts, as a share of all
  // pairs of distinct keys, times the keys a walk passes (about as many as
  // the index holds until the next choice), cost more than looking there
  // at each group the walk passes, one at least.
  const std::uint64_t pairs = std::uint64_t{taken} * (taken - 1);
  const std::uint64_t cost = (keys / WALK_GROUP + 1) * LOOK_COST_PER_GROUP * pairs;
  std::uint64_t agreeing = std::uint64_t{taken} * taken;
  std::uint32_t chosen = 0;
  std::size_t count = 0;
  while (count < MOST_LOOKED_AT) {
    std::size_t best = RECIPIENT_KEY_SIZE;
    std::uint64_t fewest = 0;
    for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
      if ((chosen >> b & 1u) != 0) {
        continue;
      }
      // Once no two sampled keys agree, every position parts as few: the
      // earliest will do, uncounted (a small index gets there soon).
      const std::uint64_t at_b =
          agreeing == taken ? taken : agreeing_pairs(sample, taken, b, holders);
      if (best == RECIPIENT_KEY_SIZE || at_b < fewest) {
        best = b;
        fewest = at_b;
      }
    }
    if (count >= FEWEST_LOOKED_AT && (agreeing - fewest) * keys * PASSED_KEY_COST <= cost) {
      break;
    }
    chosen |= 1u << best;
    look.order[count++] = static_cast<std::uint8_t>(best);
    agreeing = fewest;
    // A stable sort by the new position keeps together, within each of its
    // bytes, the keys that agreed at the positions before it: the keys that
    // agree at every chosen position now lie together.
    sort_by_byte(sample, taken, best);
    split_runs(sample, taken, best);
  }
  look.looked_at = count;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    if ((chosen >> b & 1u) == 0) {
      look.order[count++] = static_cast<std::uint8_t>(b);
    }
  }
  return look;
}
