#include "first_look.h"

#include <algorithm>

namespace {

// The FIRST_LOOK_POSITIONS positions where the fewest keys are likely to
// match the wanted one all at once, `count(b)` standing for how many match
// at position b: those of the least counts, the earliest of equal ones, in
// the order they lie in a key.
template <class Count>
look_positions least_matching_positions(Count count) {
  // The least counts so far, least first, by insertion: sixteen counts and
  // four places are too few for a sort to pay.
  std::uint64_t least[FIRST_LOOK_POSITIONS];
  look_positions chosen{};
  std::size_t filled = 0;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    const std::uint64_t c = count(b);
    if (filled == FIRST_LOOK_POSITIONS && c >= least[FIRST_LOOK_POSITIONS - 1]) {
      continue;
    }
    std::size_t at = filled < FIRST_LOOK_POSITIONS ? filled++ : FIRST_LOOK_POSITIONS - 1;
    for (; at > 0 && least[at - 1] > c; --at) {
      least[at] = least[at - 1];
      chosen[at] = chosen[at - 1];
    }
    least[at] = c;
    chosen[at] = b;
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// How the positions looked at first are chosen for a larger index: from
// sampled keys, as queries, each compared with sampled others. A walk that
// meets a key agreeing with the wanted one at the first look, in a group
// where no key equals it, goes on looking where the wanted key is rarest;
// what the first look is to spare is that, for as many walks as it can. So
// positions are scored by how many of the sampled queries some sampled key
// agrees with there. Pairs of positions are seldom independent (the letters
// of a syllable, a clan tag, AAAA or BBBB), and only keys compared at all
// the positions at once tell how they go together.
// A larger index gets a larger sample: its walks cost more, and the
// sample's noise would decide too much of how they go.
constexpr std::size_t LARGER_INDEX_KEYS = 2048;
constexpr std::size_t MOST_QUERIES = 64;
constexpr std::size_t MOST_OTHERS = 128;

// For each sampled query and other key, a bit per position where the two
// agree.
struct agreements {
  std::uint16_t masks[MOST_QUERIES][MOST_OTHERS];
  std::size_t queries;
  std::size_t others;
};
static_assert(RECIPIENT_KEY_SIZE <= 16, "a position's agreement fits a bit");

struct agreement_count {
  std::size_t queries;  // queries some other key agrees with at `mask`
  std::size_t pairs;    // pairs that agree at `mask`
};

agreement_count count_agreeing(const agreements& agree, std::uint32_t mask) {
  agreement_count count{0, 0};
  for (std::size_t q = 0; q < agree.queries; ++q) {
    std::size_t pairs = 0;
    for (std::size_t r = 0; r < agree.others; ++r) {
      pairs += (agree.masks[q][r] & mask) == mask ? 1 : 0;
    }
    count.queries += pairs > 0 ? 1 : 0;
    count.pairs += pairs;
  }
  return count;
}

// The sampled keys are drawn at random for queries and others (a fixed
// generator: the same index chooses the same positions).
void sample_agreements(const key_positions& positions, const sampled_keys& sampled,
                       std::size_t taken, agreements& agree) {
  const std::uint64_t keys = positions.keys;
  std::uint32_t state = 0x9E3779B9u;
  const auto next = [&state, taken] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % taken;
  };
  const bool larger = keys >= LARGER_INDEX_KEYS;
  agree.queries = larger ? MOST_QUERIES : MOST_QUERIES / 2;
  agree.others = larger ? MOST_OTHERS : MOST_OTHERS / 2;
  for (std::size_t query = 0; query < agree.queries; ++query) {
    const std::size_t q = next();
    for (std::size_t r = 0; r < agree.others; ++r) {
      std::uint16_t& a = agree.masks[query][r];
      std::size_t other = next();
      other = other == q ? (other + 1) % taken : other;
      a = 0;
      for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
        a = static_cast<std::uint16_t>(a | (sampled[q][b] == sampled[other][b] ? 1u << b : 0u));
      }
    }
  }
}

// Whether `a` spares more walks than `b`: fewer queries agreed with, then
// fewer pairs.
bool fewer(agreement_count a, agreement_count b) {
  return a.queries != b.queries ? a.queries < b.queries : a.pairs < b.pairs;
}

}  // namespace

// Counts the bytes of a new node's key.
void count_key_bytes(key_positions& positions, const unsigned char* bytes) {
  ++positions.keys;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    std::uint32_t& holders = positions.holders[b][bytes[b]];
    positions.alike[b] += 2 * std::uint64_t{holders} + 1;  // (n + 1)^2 - n^2
    ++holders;
  }
}

// Chooses the positions looked at first, one at a time: each time the
// position that, with those chosen before it, the fewest sampled queries
// meet an agreeing key at; of equal ones, the least alike. The first
// positions are kept unless clearly worse, as the walk at them is the
// cheaper one. Done as the index doubles, from SMALL_INDEX_KEYS keys on, so
// that the choice costs little in all.
void choose_first_look(key_positions& positions, const sampled_keys& sampled, std::size_t taken) {
  static agreements agree;
  sample_agreements(positions, sampled, taken, agree);
  std::uint32_t mask = 0;
  agreement_count chosen{0, 0};
  for (std::size_t step = 0; step < FIRST_LOOK_POSITIONS; ++step) {
    std::size_t best = RECIPIENT_KEY_SIZE;
    for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
      if ((mask >> b & 1u) != 0) {
        continue;
      }
      const agreement_count count = count_agreeing(agree, mask | 1u << b);
      if (best == RECIPIENT_KEY_SIZE || fewer(count, chosen) ||
          (!fewer(chosen, count) && positions.alike[b] < positions.alike[best])) {
        best = b;
        chosen = count;
      }
    }
    mask |= 1u << best;
  }
  // Four positions in a row lie in 64 bytes of a group's keys, one or two
  // cache lines, where four apart may take four: in an index larger than
  // the caches that counts, so the best such window is taken unless the
  // positions chosen apart are clearly better; and the first four unless
  // either is.
  const std::uint32_t window = (1u << FIRST_LOOK_POSITIONS) - 1;
  std::uint32_t best_window = window;
  agreement_count windowed = count_agreeing(agree, window);
  const agreement_count first = windowed;
  for (std::size_t start = 1; start + FIRST_LOOK_POSITIONS <= RECIPIENT_KEY_SIZE; ++start) {
    const agreement_count count = count_agreeing(agree, window << start);
    if (fewer(count, windowed)) {
      best_window = window << start;
      windowed = count;
    }
  }
  const std::size_t noise = agree.queries / 16;
  const auto clearly_fewer = [noise](agreement_count a, agreement_count b) {
    return 2 * a.queries + noise < b.queries;
  };
  if (!clearly_fewer(chosen, windowed)) {
    mask = best_window;
    chosen = windowed;
  }
  if (!clearly_fewer(chosen, first)) {
    positions.looked_at_first = FIRST_POSITIONS;
    return;
  }
  std::size_t i = 0;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    if ((mask >> b & 1u) != 0) {
      positions.looked_at_first[i++] = b;
    }
  }
}

// The four positions where the fewest keys hold the bytes that `key` holds
// there.
look_positions rarest_positions(const key_positions& positions, padded_key key) {
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  return least_matching_positions(
      [&](std::size_t b) -> std::uint64_t { return positions.holders[b][bytes[b]]; });
}
