#include "recipient_index.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// The group compare uses SSE2 on x86-64, where every processor has it;
// elsewhere 64-bit words do the same work.
#if defined(__SSE2__) && defined(__x86_64__)
#define VECTOR_KEYS 1
#include <emmintrin.h>
#endif

ref_pool::~ref_pool() {
  for (std::size_t c = 0; c < chunk_count; ++c) {
    std::free(chunks[c]);
  }
  std::free(chunks);
}

std::uint32_t ref_pool::add(message_ref ref) {
  if (full()) {
    return NO_REF;
  }
  if (count == chunk_count * REFS_PER_CHUNK) {
    if (chunk_count == chunk_room) {
      const std::size_t room = chunk_room > 0 ? 2 * chunk_room : 16;
      auto* grown = static_cast<message_ref**>(std::realloc(chunks, room * sizeof *chunks));
      if (grown == nullptr) {
        return NO_REF;
      }
      chunks = grown;
      chunk_room = room;
    }
    auto* chunk = static_cast<message_ref*>(std::malloc(REFS_PER_CHUNK * sizeof(message_ref)));
    if (chunk == nullptr) {
      return NO_REF;
    }
    chunks[chunk_count++] = chunk;
  }
  chunks[count / REFS_PER_CHUNK][count % REFS_PER_CHUNK] = ref;
  return ++count;
}

std::array<char, RECIPIENT_KEY_SIZE> node_key(const recipient_node& node) {
  std::array<char, RECIPIENT_KEY_SIZE> key;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    key[b] = static_cast<char>(node.key[b * WALK_GROUP]);
  }
  return key;
}

recipient_index::~recipient_index() {
  while (newest_block != nullptr) {
    node_block* older = newest_block->older;
    std::free(newest_block);
    newest_block = older;
  }
}

namespace {

// The walk's first look is unrolled whatever the build's optimisation: GCC
// unrolls it at -O3 but not at -O2, as distributions build, where it cost a
// third more time.
#define UNROLLED _Pragma("GCC unroll 16")

// And the pieces of the walk's compare are inlined whatever the build: at -O2
// GCC keeps the wanted key's sixteen vectors in a call of their own, and
// the walk then reads them back from memory.
#define ALWAYS_INLINE [[gnu::always_inline]] inline

// A key as two words, zero-padded: two keys are equal exactly when both words
// are.
struct padded_key {
  std::uint64_t words[2];
};

// The key a name is filed under: its first RECIPIENT_KEY_MAX characters.
padded_key key_of(std::string_view name) {
  const std::size_t kept = name.size() < RECIPIENT_KEY_MAX ? name.size() : RECIPIENT_KEY_MAX;
  char bytes[RECIPIENT_KEY_SIZE] = {};
  std::memcpy(bytes, name.data(), kept);
  padded_key key{{0, 0}};
  std::memcpy(key.words, bytes, sizeof key.words);
  return key;
}

// The bytes of `word` before the first zero byte, in memory order, and
// whether there was one. Words are loaded from memory in the host's order.
std::uint64_t keep_before_zero(std::uint64_t word, bool& found_zero) {
  if constexpr (std::endian::native == std::endian::little) {
    // The lowest byte whose high bit survives this is the first zero byte;
    // bytes above it may be flagged too, but they are cut anyway.
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    const std::uint64_t zeros = (word - ONES) & ~word & HIGHS;
    found_zero = zeros != 0;
    if (!found_zero) {
      return word;
    }
    const int kept_bits = std::countr_zero(zeros) & ~7;
    return kept_bits == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - kept_bits));
  } else {
    unsigned char bytes[sizeof word];
    std::memcpy(bytes, &word, sizeof word);
    found_zero = false;
    for (unsigned char& byte : bytes) {
      found_zero = found_zero || byte == 0;
      byte = found_zero ? 0 : byte;
    }
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
}

padded_key key_of_field(const unsigned char* field) {
  padded_key key{{0, 0}};
  std::memcpy(key.words, field, sizeof key.words);
  bool found_zero = false;
  key.words[0] = keep_before_zero(key.words[0], found_zero);
  if (found_zero) {
    key.words[1] = 0;
    return key;
  }
  key.words[1] = keep_before_zero(key.words[1], found_zero);
  if (!found_zero) {
    // Sixteen bytes without an end: a name too long to be a key, filed
    // under its first RECIPIENT_KEY_MAX.
    char bytes[RECIPIENT_KEY_SIZE];
    std::memcpy(bytes, key.words, sizeof bytes);
    bytes[RECIPIENT_KEY_MAX] = '\0';
    std::memcpy(key.words, bytes, sizeof bytes);
  }
  return key;
}

// The compare, in two steps. The first look compares FIRST_LOOK_POSITIONS
// positions of the keys of a group, all of the group's keys at once. Most
// groups are left after it: no key of theirs matches the wanted one there.
// With fewer positions, more groups would go on to the whole compare, and
// which ones would be a branch guessed wrong every other time. The rest of
// the compare then tells which keys, if any, equal the wanted one in every
// position.
//
// The positions looked at first are four in a row where that filters about
// as well, a group's bytes at them 64 bytes in a row, and otherwise any four:
// names can vary at two places apart (AAAAx---y------). A group's rows lie
// within its 256 bytes, so a first look reads at most four short runs of
// them.

// Where a walk looks first (see key_positions):
// - at the key's first positions, in an index of at most SMALL_INDEX_KEYS
//   keys, where looking elsewhere would cost more than it saves, and
//   wherever the keys are about as unlike there as anywhere, as for most
//   names;
// - otherwise where the fewest keys agree with each other (choose_first_look);
// - and, once a group has passed the first look in vain, for the rest of
//   the walk where the wanted key's bytes are rarest.
constexpr std::uint64_t SMALL_INDEX_KEYS = 8 * WALK_GROUP;
enum class first_look { chosen, rarest };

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

// Counts the bytes of a new node's key.
void count_key_bytes(key_positions& positions, const unsigned char* bytes) {
  ++positions.keys;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    std::uint32_t& holders = positions.holders[b][bytes[b]];
    positions.alike[b] += 2 * std::uint64_t{holders} + 1;  // (n + 1)^2 - n^2
    ++holders;
  }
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
constexpr std::size_t SAMPLED_KEYS = 4096;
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

// The keys are sampled by stride, from every block, and drawn at random for
// queries and others (a fixed generator: the same index chooses the same
// positions).
void sample_agreements(const recipient_index& index, agreements& agree) {
  static unsigned char sampled[SAMPLED_KEYS][RECIPIENT_KEY_SIZE];
  const std::uint64_t keys = index.positions.keys;
  const std::uint64_t stride = keys > SAMPLED_KEYS ? keys / SAMPLED_KEYS : 1;
  std::size_t taken = 0;
  std::uint64_t place = 0;
  for (const node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t n = 0; n < block->count && taken < SAMPLED_KEYS; ++n, ++place) {
      if (place % stride == 0) {
        const auto& group = block->keys[n / WALK_GROUP];
        for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
          sampled[taken][b] = group[b][n % WALK_GROUP];
        }
        ++taken;
      }
    }
  }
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

// Chooses the positions looked at first, one at a time: each time the
// position that, with those chosen before it, the fewest sampled queries
// meet an agreeing key at; of equal ones, the least alike. The first
// positions are kept unless clearly worse, as the walk at them is the
// cheaper one. Done as the index doubles, from SMALL_INDEX_KEYS keys on, so
// that the choice costs little in all.
void choose_first_look(recipient_index& index) {
  static agreements agree;
  sample_agreements(index, agree);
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
          (!fewer(chosen, count) && index.positions.alike[b] < index.positions.alike[best])) {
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
    index.positions.looked_at_first = FIRST_POSITIONS;
    return;
  }
  std::size_t i = 0;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    if ((mask >> b & 1u) != 0) {
      index.positions.looked_at_first[i++] = b;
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

using group_keys = unsigned char[RECIPIENT_KEY_SIZE][WALK_GROUP];

// What follows gives, in two forms, the pieces of the compare:
// - wanted_key and wanted_in_every_lane: byte b of the key, once for every key of a group;
// - group_match: which keys of a group have matched so far, and
//   match_at(match, keys, b, byte): compare one more position;
// - matched(match): a bit per key that matched every position compared.
#ifdef VECTOR_KEYS
// bytes[b] holds byte b of the key in every lane.
struct wanted_key {
  __m128i bytes[RECIPIENT_KEY_SIZE];
};

ALWAYS_INLINE wanted_key wanted_in_every_lane(padded_key key) {
  // From the words as they stand in registers: a 16-byte load of the two
  // words just stored would wait for the stores to leave the core.
  const __m128i whole = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(key.words[0])),
                                           _mm_cvtsi64_si128(static_cast<long long>(key.words[1])));
  // Doubling each byte twice makes four copies of each, four bytes to a
  // vector; a shuffle of dwords then fills a vector with one of them.
  const __m128i pairs[2] = {_mm_unpacklo_epi8(whole, whole), _mm_unpackhi_epi8(whole, whole)};
  wanted_key wanted;
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i quads[2] = {_mm_unpacklo_epi16(pairs[half], pairs[half]),
                              _mm_unpackhi_epi16(pairs[half], pairs[half])};
    for (std::size_t q = 0; q < 2; ++q) {
      __m128i* four = wanted.bytes + 8 * half + 4 * q;
      four[0] = _mm_shuffle_epi32(quads[q], 0x00);
      four[1] = _mm_shuffle_epi32(quads[q], 0x55);
      four[2] = _mm_shuffle_epi32(quads[q], 0xAA);
      four[3] = _mm_shuffle_epi32(quads[q], 0xFF);
    }
  }
  return wanted;
}

using key_byte_lanes = __m128i;

// A lane of all ones for each key of the group that has matched so far.
struct group_match {
  __m128i lanes = _mm_set1_epi8(-1);
};

ALWAYS_INLINE void match_at(group_match& match, const unsigned char* row,
                            const key_byte_lanes& byte) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  const __m128i keys = _mm_load_si128(reinterpret_cast<const __m128i*>(row));
  match.lanes = _mm_and_si128(match.lanes, _mm_cmpeq_epi8(keys, byte));
}

ALWAYS_INLINE std::uint32_t matched(const group_match& match) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(match.lanes));
}
#else
// The same with 64-bit words, eight keys' bytes to a word. bytes[b] holds
// byte b of the key in every byte.
struct wanted_key {
  std::uint64_t bytes[RECIPIENT_KEY_SIZE];
};

ALWAYS_INLINE wanted_key wanted_in_every_lane(padded_key key) {
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  wanted_key wanted;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    wanted.bytes[b] = bytes[b] * std::uint64_t{0x0101010101010101};
  }
  return wanted;
}

using key_byte_lanes = std::uint64_t;

constexpr std::size_t WORDS = WALK_GROUP / sizeof(std::uint64_t);

// Per key byte: zero while every byte of that key compared so far matched.
struct group_match {
  std::uint64_t differ[WORDS] = {};
};

ALWAYS_INLINE void match_at(group_match& match, const unsigned char* row,
                            const key_byte_lanes& byte) {
  UNROLLED
  for (std::size_t w = 0; w < WORDS; ++w) {
    std::uint64_t keys;
    std::memcpy(&keys, row + w * sizeof keys, sizeof keys);
    match.differ[w] |= keys ^ byte;
  }
}

constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

// A word whose bytes are zero where the bytes of `word` are, 0x80 elsewhere:
// exact for every byte, as no carry leaves a byte.
std::uint64_t nonzero_bytes(std::uint64_t word) {
  return (((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & ~LOW_SEVEN_BITS;
}

// Bit k set when byte k of `word`, counted in memory order, is zero.
std::uint32_t zero_byte_mask(std::uint64_t word) {
  const std::uint64_t zeros = ~nonzero_bytes(word) & ~LOW_SEVEN_BITS;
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

ALWAYS_INLINE std::uint32_t matched(const group_match& match) {
  static_assert(WORDS == 2);
  return zero_byte_mask(match.differ[0]) | zero_byte_mask(match.differ[1]) << 8;
}
#endif
static_assert(WALK_GROUP <= 32, "a group's outcome fits a 32-bit mask");

// The rest of the compare of a group whose keys in `match` passed the first
// look, from position FROM on: the keys that equal the wanted one.
template <std::size_t FROM>
ALWAYS_INLINE std::uint32_t compare_from(const group_keys& keys, const wanted_key& wanted,
                                         group_match match) {
  // Not unrolled: at -O3 that took 1.08 times as long for random names
  // (the wanted key's vectors no longer stay in registers), and -O2 is as
  // fast without it (fastest of 30 rounds against the build before: 0.95 at
  // -O3, 0.98 at -O2).
  for (std::size_t b = FROM; b < RECIPIENT_KEY_SIZE; ++b) {
    match_at(match, keys[b], wanted.bytes[b]);
  }
  return matched(match);
}

std::size_t groups_of(const node_block* block) {
  return (block->count + WALK_GROUP - 1) / WALK_GROUP;
}

// The list in order: each block from its last-carved node down to its first,
// the newest block first. Within a group the highest place is the newest.
//
// The walk from group g of `block` on, g not included, looking first where
// `where` says. Every position is then compared, those looked at first
// included, which is simpler than skipping them and needed about once a
// walk. Out of line, so that the walk at the first positions, which comes
// first, keeps the wanted key in registers.
[[gnu::noinline]] recipient_node* walk_looking_first_at(const recipient_index& index,
                                                        padded_key key, first_look where,
                                                        node_block* block, std::size_t g) {
  const look_positions first = where == first_look::rarest ? rarest_positions(index.positions, key)
                                                           : index.positions.looked_at_first;
  const wanted_key wanted = wanted_in_every_lane(key);
  key_byte_lanes look[FIRST_LOOK_POSITIONS];
  for (std::size_t i = 0; i < FIRST_LOOK_POSITIONS; ++i) {
    look[i] = wanted.bytes[first[i]];
  }
  for (; block != nullptr; block = block->older, g = block != nullptr ? groups_of(block) : 0) {
    while (g-- > 0) {
      group_match match;
      UNROLLED
      for (std::size_t i = 0; i < FIRST_LOOK_POSITIONS; ++i) {
        match_at(match, block->keys[g][first[i]], look[i]);
      }
      if (matched(match) == 0) {
        continue;
      }
      const std::uint32_t equal = compare_from<0>(block->keys[g], wanted, match);
      if (equal != 0) {
        return block->nodes + g * WALK_GROUP + (std::bit_width(equal) - 1);
      }
      if (where == first_look::chosen) {  // passed in vain
        return walk_looking_first_at(index, key, first_look::rarest, block, g);
      }
    }
  }
  return nullptr;
}

// The positions looked at first are distinct and in order, so the last
// tells whether they are the first ones.
bool looks_at_first_positions(const key_positions& positions) {
  return positions.looked_at_first.back() == FIRST_POSITIONS.back();
}

recipient_node* walk(const recipient_index& index, padded_key key) {
  if (index.positions.keys > SMALL_INDEX_KEYS && !looks_at_first_positions(index.positions)) {
    node_block* const newest = index.newest_block;
    return walk_looking_first_at(index, key, first_look::chosen, newest, groups_of(newest));
  }
  // The first look at the key's first positions.
  const wanted_key wanted = wanted_in_every_lane(key);
  for (node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t g = groups_of(block); g-- > 0;) {
      group_match match;
      UNROLLED
      for (std::size_t b = 0; b < FIRST_LOOK_POSITIONS; ++b) {
        match_at(match, block->keys[g][b], wanted.bytes[b]);
      }
      if (matched(match) == 0) {
        continue;
      }
      const std::uint32_t equal = compare_from<FIRST_LOOK_POSITIONS>(block->keys[g], wanted, match);
      if (equal != 0) {
        return block->nodes + g * WALK_GROUP + (std::bit_width(equal) - 1);
      }
      return walk_looking_first_at(index, key, first_look::rarest, block, g);  // passed in vain
    }
  }
  return nullptr;
}

// Carves a node for `key` and puts it at the head of the list, or answers
// null when memory has run out.
recipient_node* add_node(recipient_index& index, const padded_key& key) {
  node_block* block = index.newest_block;
  if (block == nullptr || block->count == NODES_PER_BLOCK) {
    // Zeroed, so that the walk may compare the nodes not yet carved: their
    // empty key equals no name.
    block = static_cast<node_block*>(std::calloc(1, sizeof(node_block)));
    if (block == nullptr) {
      return nullptr;
    }
    block->older = index.newest_block;
    index.newest_block = block;
  }
  group_keys& keys = block->keys[block->count / WALK_GROUP];
  const std::size_t place = block->count % WALK_GROUP;
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    keys[b][place] = bytes[b];
  }
  count_key_bytes(index.positions, bytes);
  recipient_node* node = block->nodes + block->count++;
  if (index.positions.keys >= SMALL_INDEX_KEYS && std::has_single_bit(index.positions.keys)) {
    choose_first_look(index);
  }
  // Byte b of the key lies b rows on, within the bytes of the group's keys.
  node->key = reinterpret_cast<const unsigned char*>(keys) + place;
  node->refs = NO_REF;
  node->next = index.head;
  index.head = node;
  return node;
}

// `key` is not empty.
index_result add_message(recipient_index& index, const padded_key& key, std::int64_t offset) {
  const std::int64_t record = offset / OFFSET_STEP;
  if (offset < 0 || record > std::int64_t{UINT32_MAX} || index.refs.full()) {
    return index_result::too_large;
  }
  // Every name is filed under its key, a long one too: a node per message
  // to a long name would make every later walk pass all of them.
  recipient_node* node = walk(index, key);
  // Take the reference first, so that running out of memory leaves no node
  // without references behind.
  const std::uint32_t ref =
      index.refs.add({static_cast<std::uint32_t>(record), node != nullptr ? node->refs : NO_REF});
  if (ref == NO_REF) {
    return index_result::out_of_memory;
  }
  if (node == nullptr) {
    node = add_node(index, key);
    if (node == nullptr) {
      return index_result::out_of_memory;
    }
  }
  node->refs = ref;
  return index_result::indexed;
}

}  // namespace

const recipient_node* find_recipient(const recipient_index& index, std::string_view name) {
  // No key is empty, and none is longer than RECIPIENT_KEY_MAX: such names
  // cannot be equal to any of them.
  if (name.empty() || name.size() > RECIPIENT_KEY_MAX) {
    return nullptr;
  }
  return walk(index, key_of(name));
}

index_result index_message(recipient_index& index, std::string_view name, std::int64_t offset) {
  return name.empty() ? index_result::indexed : add_message(index, key_of(name), offset);
}

index_result index_name_field(recipient_index& index, const unsigned char* field,
                              std::int64_t offset) {
  return field[0] == 0 ? index_result::indexed : add_message(index, key_of_field(field), offset);
}
