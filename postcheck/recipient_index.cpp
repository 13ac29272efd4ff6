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

namespace {
// Room for the link to the previous block, rounded up so that what is carved
// after it stays aligned.
constexpr std::size_t BLOCK_HEADER_SIZE = alignof(std::max_align_t);
static_assert(sizeof(unsigned char*) <= BLOCK_HEADER_SIZE);
}  // namespace

block_pool::~block_pool() {
  while (block != nullptr) {
    unsigned char* previous;
    std::memcpy(&previous, block, sizeof previous);
    std::free(block);
    block = previous;
  }
}

void* block_pool::allocate(std::size_t size, std::size_t block_size) {
  if (block == nullptr || capacity - used < size) {
    auto* fresh = static_cast<unsigned char*>(std::malloc(block_size));
    if (fresh == nullptr) {
      return nullptr;
    }
    std::memcpy(fresh, &block, sizeof block);
    block = fresh;
    used = BLOCK_HEADER_SIZE;
    capacity = block_size;
  }
  void* carved = block + used;
  used += size;
  return carved;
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

constexpr std::size_t REF_BLOCK_SIZE = 65536;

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

// The compare, in two steps. The first look compares FIRST_LOOK positions
// of the keys of a group, all of the group's keys at once. Most groups are
// left after it: no key of theirs matches the wanted one there. With fewer
// positions, more groups would go on to the whole compare, and which ones
// would be a branch guessed wrong every other time. The rest of the compare
// then tells which keys, if any, equal the wanted one in every position.
//
// The positions looked at first are FIRST_LOOK in a row from a multiple of
// FIRST_LOOK: a group's bytes at them are 64 bytes in a row, so a first look
// reads one short run of memory of each group, however large the index; four
// positions chosen one by one could be a run each.
constexpr std::size_t FIRST_LOOK = 4;
static_assert(FIRST_LOOK * WALK_GROUP == 64, "the bytes of a first look are 64 in a row");

// Where a walk looks first (see key_positions):
// - at the key's first positions, in an index of at most SMALL keys, where
//   looking elsewhere would cost more than it saves, and wherever the keys
//   are least alike there anyway, as for most names;
// - otherwise where the keys are least alike;
// - and, once a group has passed the first look in vain, for the rest of
//   the walk where the wanted key's bytes are rarest.
constexpr std::uint64_t SMALL = 8 * WALK_GROUP;
enum class looking { least_alike, rarest };

// The first of the FIRST_LOOK positions from a multiple of FIRST_LOOK where
// `count` gives the least product; the earliest of equal ones. A product of
// shares stands for how many keys match there all at once.
template <class Count>
std::size_t least_product(Count count) {
  std::size_t least = 0;
  double least_seen = 0;
  for (std::size_t first = 0; first < RECIPIENT_KEY_SIZE; first += FIRST_LOOK) {
    double product = 1;
    for (std::size_t b = first; b < first + FIRST_LOOK; ++b) {
      product *= count(b);
    }
    if (first == 0 || product < least_seen) {
      least = first;
      least_seen = product;
    }
  }
  return least;
}

// Counts the bytes of a new node's key, and finds the least alike positions
// again.
void note_key(key_positions& positions, const unsigned char* bytes) {
  ++positions.keys;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    std::uint32_t& holders = positions.holders[b][bytes[b]];
    positions.alike[b] += 2 * std::uint64_t{holders} + 1;  // (n + 1)^2 - n^2
    ++holders;
  }
  positions.least_alike =
      least_product([&](std::size_t b) { return static_cast<double>(positions.alike[b]); });
}

// The first of the positions where the fewest keys hold the bytes that `key`
// holds there.
std::size_t rarest_positions(const key_positions& positions, padded_key key) {
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  return least_product(
      [&](std::size_t b) { return static_cast<double>(positions.holders[b][bytes[b]]); });
}

using group_keys = unsigned char[RECIPIENT_KEY_SIZE][WALK_GROUP];

// What follows gives, in two forms, the pieces of the compare:
// - wanted_key and spread: byte b of the key, once for every key of a group;
// - group_match: which keys of a group have matched so far, and
//   match_at(match, keys, b, byte): compare one more position;
// - matched(match): a bit per key that matched every position compared.
#ifdef VECTOR_KEYS
// bytes[b] holds byte b of the key in every lane.
struct wanted_key {
  __m128i bytes[RECIPIENT_KEY_SIZE];
};

wanted_key spread(padded_key key) {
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

using byte_of_key = __m128i;

// A lane of all ones for each key of the group that has matched so far.
struct group_match {
  __m128i lanes = _mm_set1_epi8(-1);
};

void match_at(group_match& match, const unsigned char* row, const byte_of_key& byte) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  const __m128i keys = _mm_load_si128(reinterpret_cast<const __m128i*>(row));
  match.lanes = _mm_and_si128(match.lanes, _mm_cmpeq_epi8(keys, byte));
}

std::uint32_t matched(const group_match& match) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(match.lanes));
}
#else
// The same with 64-bit words, eight keys' bytes to a word. bytes[b] holds
// byte b of the key in every byte.
struct wanted_key {
  std::uint64_t bytes[RECIPIENT_KEY_SIZE];
};

wanted_key spread(padded_key key) {
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  wanted_key wanted;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    wanted.bytes[b] = bytes[b] * std::uint64_t{0x0101010101010101};
  }
  return wanted;
}

using byte_of_key = std::uint64_t;

constexpr std::size_t WORDS = WALK_GROUP / sizeof(std::uint64_t);

// Per key byte: zero while every byte of that key compared so far matched.
struct group_match {
  std::uint64_t differ[WORDS] = {};
};

void match_at(group_match& match, const unsigned char* row, const byte_of_key& byte) {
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

std::uint32_t matched(const group_match& match) {
  static_assert(WORDS == 2);
  return zero_byte_mask(match.differ[0]) | zero_byte_mask(match.differ[1]) << 8;
}
#endif
static_assert(WALK_GROUP <= 32, "a group's outcome fits a 32-bit mask");

// The rest of the compare of a group whose keys in `match` passed the first
// look, from position `from` on: the keys that equal the wanted one.
std::uint32_t compare_from(const group_keys& keys, const wanted_key& wanted, group_match match,
                           std::size_t from) {
  for (std::size_t b = from; b < RECIPIENT_KEY_SIZE; ++b) {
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
[[gnu::noinline]] recipient_node* walk_looking(const recipient_index& index, padded_key key,
                                               looking where, node_block* block, std::size_t g) {
  const std::size_t first = where == looking::rarest ? rarest_positions(index.positions, key)
                                                     : index.positions.least_alike;
  const wanted_key wanted = spread(key);
  byte_of_key look[FIRST_LOOK];
  std::copy_n(wanted.bytes + first, FIRST_LOOK, look);
  for (; block != nullptr; block = block->older, g = block != nullptr ? groups_of(block) : 0) {
    while (g-- > 0) {
      group_match match;
      for (std::size_t i = 0; i < FIRST_LOOK; ++i) {
        match_at(match, block->keys[g][first + i], look[i]);
      }
      if (matched(match) == 0) {
        continue;
      }
      const std::uint32_t equal = compare_from(block->keys[g], wanted, match, 0);
      if (equal != 0) {
        return block->nodes + g * WALK_GROUP + (std::bit_width(equal) - 1);
      }
      if (where == looking::least_alike) {  // passed in vain
        return walk_looking(index, key, looking::rarest, block, g);
      }
    }
  }
  return nullptr;
}

recipient_node* walk(const recipient_index& index, padded_key key) {
  if (index.positions.keys > SMALL && index.positions.least_alike != 0) {
    node_block* const newest = index.newest_block;
    return walk_looking(index, key, looking::least_alike, newest, groups_of(newest));
  }
  // The first look at the key's first positions.
  const wanted_key wanted = spread(key);
  for (node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t g = groups_of(block); g-- > 0;) {
      group_match match;
      for (std::size_t b = 0; b < FIRST_LOOK; ++b) {
        match_at(match, block->keys[g][b], wanted.bytes[b]);
      }
      if (matched(match) == 0) {
        continue;
      }
      const std::uint32_t equal = compare_from(block->keys[g], wanted, match, FIRST_LOOK);
      if (equal != 0) {
        return block->nodes + g * WALK_GROUP + (std::bit_width(equal) - 1);
      }
      return walk_looking(index, key, looking::rarest, block, g);  // passed in vain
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
  note_key(index.positions, bytes);
  recipient_node* node = block->nodes + block->count++;
  // Byte b of the key lies b rows on, within the bytes of the group's keys.
  node->key = reinterpret_cast<const unsigned char*>(keys) + place;
  node->refs = nullptr;
  node->next = index.head;
  index.head = node;
  return node;
}

// `key` is not empty.
bool add_message(recipient_index& index, const padded_key& key, std::int64_t offset) {
  // Every name is filed under its key, a long one too: a node per message
  // to a long name would make every later walk pass all of them.
  recipient_node* node = walk(index, key);
  // Take the reference first, so that running out of memory leaves no node
  // without references behind.
  auto* ref = static_cast<message_ref*>(index.refs.allocate(sizeof(message_ref), REF_BLOCK_SIZE));
  if (ref == nullptr) {
    return false;
  }
  if (node == nullptr) {
    node = add_node(index, key);
    if (node == nullptr) {
      return false;
    }
  }
  ref->offset = offset;
  ref->next = node->refs;
  node->refs = ref;
  return true;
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

bool index_message(recipient_index& index, std::string_view name, std::int64_t offset) {
  return name.empty() || add_message(index, key_of(name), offset);
}

bool index_name_field(recipient_index& index, const unsigned char* field, std::int64_t offset) {
  return field[0] == 0 || add_message(index, key_of_field(field), offset);
}
