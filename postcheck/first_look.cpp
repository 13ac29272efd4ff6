// The choice of where the walk looks first.
#include "first_look.h"

#include <algorithm>

#include "group_compare.h"

namespace {

// What a walk pays, in instructions, for each position it looks at, at
// every group of WALK_GROUP keys that it passes (a compare and an AND); and
// for each key that passes the first look in vain (its confirm, the pass of
// its groups, and its share of the walk's budget). Only their ratio counts:
// 20, 28 and 40 for the second cost within 1% of one another on every shape
// measured, and 12 up to 14% more on names of few letters
// (docs/performance.md).
constexpr double LOOK_COST_PER_GROUP = 3;
constexpr double PASSED_KEY_COST = 28;

// How many sampled keys of each class hold each byte, or a class's new
// number: zero between uses, each count put back after it. In static
// storage, which is zero from the start at no cost, as one process chooses
// for one index at a time.
static_assert(SAMPLED_KEYS <= UINT8_MAX, "a class's number and count fit a byte");
std::uint8_t holders[SAMPLED_KEYS][256];

}  // namespace

first_look choose_first_look(key_sample& sample, std::size_t taken, const key_byte_counts& counts,
                             std::uint64_t keys) {
  first_look look;
  if (taken < 2) {
    return look;
  }
  std::fill_n(sample.of_class, taken, std::uint8_t{0});
  const auto all = static_cast<double>(keys);
  // The share of pairs of all keys, a key with itself included, that agree
  // at each position, unless the sample is every key; and what the sample's
  // shares are scaled by.
  double each[RECIPIENT_KEY_MAX] = {};
  double scale[RECIPIENT_KEY_MAX];
  for (std::size_t b = 0; b < RECIPIENT_KEY_MAX && taken < keys; ++b) {
    for (const std::uint32_t held : counts[b]) {
      each[b] += static_cast<double>(held) * held / (all * all);
    }
  }
  // A position pays for itself when the pairs it parts, as a share of all
  // pairs, times the keys a walk passes (about as many as the index holds
  // until the next choice), cost more than looking there at each group the
  // walk passes, one at least.
  const double look_cost = (all / WALK_GROUP + 1) * LOOK_COST_PER_GROUP;
  const double pairs = static_cast<double>(taken) * static_cast<double>(taken);
  double agreeing = 1;
  std::uint32_t chosen = 0;
  std::size_t count = 0;
  for (; count < MOST_LOOKED_AT; ++count) {
    std::size_t best = RECIPIENT_KEY_MAX;
    double fewest = 0;
    for (std::size_t b = 0; b < RECIPIENT_KEY_MAX; ++b) {
      if ((chosen >> b & 1u) != 0) {
        continue;
      }
      // (n + 1)^2 - n^2 for each key that joins its class's holders of its
      // byte; the counts put back to zero after.
      std::uint64_t agree = 0;
      for (std::size_t i = 0; i < taken; ++i) {
        agree += 2 * std::uint64_t{holders[sample.of_class[i]][sample.keys[i][b]]++} + 1;
      }
      for (std::size_t i = 0; i < taken; ++i) {
        holders[sample.of_class[i]][sample.keys[i][b]] = 0;
      }
      // The sample tells how positions vary together; the counts, how
      // often all keys agree at each. Where the two differ by more than a
      // sample's chance would, twice over and by its keys with themselves,
      // the first round scales that position's pairs by as much, so that a
      // sample unlike the keys cannot mislead the choice.
      // Equal shares, as where the sample's keys are all parted already, go
      // to the position where fewer of all keys agree.
      double share = static_cast<double>(agree) / pairs;
      if (count == 0) {
        const double slack = 1 / static_cast<double>(taken);
        const double all_keys = taken < keys ? each[b] : share;
        scale[b] = all_keys > 2 * share + slack   ? all_keys / (2 * share + slack)
                   : share > 2 * all_keys + slack ? (2 * all_keys + slack) / share
                                                  : 1;
      }
      share *= scale[b];
      if (best == RECIPIENT_KEY_MAX || share < fewest ||
          (share == fewest && each[b] < each[best])) {
        best = b;
        fewest = share;
      }
    }
    if (count >= FEWEST_LOOKED_AT && (agreeing - fewest) * all * PASSED_KEY_COST <= look_cost) {
      break;
    }
    chosen |= 1u << best;
    look.order[count] = static_cast<std::uint8_t>(best);
    agreeing = fewest;
    // The classes anew, numbered as met: keys of one class that hold one
    // byte at the new position.
    std::uint8_t classes = 0;
    for (std::size_t i = 0; i < taken; ++i) {
      std::uint8_t& number = holders[sample.of_class[i]][sample.keys[i][best]];
      number = number != 0 ? number : ++classes;
      sample.next_class[i] = static_cast<std::uint8_t>(number - 1);
    }
    for (std::size_t i = 0; i < taken; ++i) {
      holders[sample.of_class[i]][sample.keys[i][best]] = 0;
      sample.of_class[i] = sample.next_class[i];
    }
  }
  look.looked_at = count;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    if ((chosen >> b & 1u) == 0) {
      look.order[count++] = static_cast<std::uint8_t>(b);
    }
  }
  return look;
}
