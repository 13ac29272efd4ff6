#include "recipient_index.h"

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

key_positions::key_positions() {
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    order[b] = static_cast<unsigned char>(b);
  }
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

// Notes the bytes of a new node's key, and puts the positions in order
// again when one of them is a value not seen at its position before.
void note_key(key_positions& positions, const unsigned char* bytes) {
  bool changed = false;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    std::uint64_t& word = positions.seen[b][bytes[b] / 64];
    const std::uint64_t bit = std::uint64_t{1} << (bytes[b] % 64);
    if ((word & bit) == 0) {
      word |= bit;
      ++positions.values[b];
      changed = true;
    }
  }
  if (!changed) {
    return;
  }
  // Insertion sort, stable: sixteen positions, and rarely far out of order.
  auto& order = positions.order;
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    order[b] = static_cast<unsigned char>(b);
  }
  for (std::size_t i = 1; i < RECIPIENT_KEY_SIZE; ++i) {
    const unsigned char position = order[i];
    std::size_t j = i;
    for (; j > 0 && positions.values[order[j - 1]] < positions.values[position]; --j) {
      order[j] = order[j - 1];
    }
    order[j] = position;
  }
}

// The wanted key, in the form the group compare takes, and the compare: bit
// j of equal_keys is set when key j of the group equals the wanted one.
// Keys are compared byte by byte, all of the group's at once, in the order
// of key_positions: where keys differ most, first. When no key of the group
// matches the first FIRST_LOOK bytes looked at, the rest are not looked at;
// with fewer, more groups would go on to the whole compare, and which ones
// would be a branch guessed wrong every other time.
constexpr std::size_t FIRST_LOOK = 4;

using group_keys = unsigned char[RECIPIENT_KEY_SIZE][WALK_GROUP];

#ifdef VECTOR_KEYS
// bytes[i] holds byte order[i] of the key in every lane, and rows[i] is
// order[i]: the key's bytes in the order they are compared.
struct wanted_key {
  __m128i bytes[RECIPIENT_KEY_SIZE];
  std::size_t rows[RECIPIENT_KEY_SIZE];
};

wanted_key spread(padded_key key, const key_positions& positions) {
  // From the words as they stand in registers: a 16-byte load of the two
  // words just stored would wait for the stores to leave the core.
  const __m128i whole = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(key.words[0])),
                                           _mm_cvtsi64_si128(static_cast<long long>(key.words[1])));
  // Doubling each byte twice makes four copies of each, four bytes to a
  // vector; a shuffle of dwords then fills a vector with one of them.
  const __m128i pairs[2] = {_mm_unpacklo_epi8(whole, whole), _mm_unpackhi_epi8(whole, whole)};
  __m128i by_position[RECIPIENT_KEY_SIZE];
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i quads[2] = {_mm_unpacklo_epi16(pairs[half], pairs[half]),
                              _mm_unpackhi_epi16(pairs[half], pairs[half])};
    for (std::size_t q = 0; q < 2; ++q) {
      __m128i* four = by_position + 8 * half + 4 * q;
      four[0] = _mm_shuffle_epi32(quads[q], 0x00);
      four[1] = _mm_shuffle_epi32(quads[q], 0x55);
      four[2] = _mm_shuffle_epi32(quads[q], 0xAA);
      four[3] = _mm_shuffle_epi32(quads[q], 0xFF);
    }
  }
  wanted_key wanted;
  for (std::size_t i = 0; i < RECIPIENT_KEY_SIZE; ++i) {
    wanted.rows[i] = positions.order[i];
    wanted.bytes[i] = by_position[positions.order[i]];
  }
  return wanted;
}

std::uint32_t equal_keys(const group_keys& keys, const wanted_key& wanted) {
  static_assert(WALK_GROUP == 16, "one byte of every key of a group fills a vector");
  const auto column = [&](std::size_t i) {
    const auto* bytes = reinterpret_cast<const __m128i*>(keys[wanted.rows[i]]);
    return _mm_cmpeq_epi8(_mm_load_si128(bytes), wanted.bytes[i]);
  };
  __m128i equal = column(0);
  for (std::size_t i = 1; i < FIRST_LOOK; ++i) {
    equal = _mm_and_si128(equal, column(i));
  }
  if (_mm_movemask_epi8(equal) == 0) {
    return 0;
  }
  for (std::size_t i = FIRST_LOOK; i < RECIPIENT_KEY_SIZE; ++i) {
    equal = _mm_and_si128(equal, column(i));
  }
  return static_cast<std::uint32_t>(_mm_movemask_epi8(equal));
}
#else
// The same with 64-bit words, eight keys' bytes to a word. bytes[i] holds
// byte order[i] of the key in every byte, and rows[i] is order[i].
struct wanted_key {
  std::uint64_t bytes[RECIPIENT_KEY_SIZE];
  std::size_t rows[RECIPIENT_KEY_SIZE];
};

wanted_key spread(padded_key key, const key_positions& positions) {
  unsigned char bytes[RECIPIENT_KEY_SIZE];
  std::memcpy(bytes, key.words, sizeof bytes);
  wanted_key wanted;
  for (std::size_t i = 0; i < RECIPIENT_KEY_SIZE; ++i) {
    wanted.rows[i] = positions.order[i];
    wanted.bytes[i] = bytes[positions.order[i]] * std::uint64_t{0x0101010101010101};
  }
  return wanted;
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

std::uint32_t equal_keys(const group_keys& keys, const wanted_key& wanted) {
  constexpr std::size_t WORDS = WALK_GROUP / sizeof(std::uint64_t);
  // Per key byte: zero while every byte of that key compared so far matched.
  std::uint64_t differ[WORDS] = {};
  for (std::size_t i = 0; i < RECIPIENT_KEY_SIZE; ++i) {
    for (std::size_t w = 0; w < WORDS; ++w) {
      std::uint64_t bytes;
      std::memcpy(&bytes, keys[wanted.rows[i]] + w * sizeof bytes, sizeof bytes);
      differ[w] |= bytes ^ wanted.bytes[i];
    }
    if (i == FIRST_LOOK - 1 &&
        (nonzero_bytes(differ[0]) & nonzero_bytes(differ[1])) == ~LOW_SEVEN_BITS) {
      return 0;
    }
  }
  return zero_byte_mask(differ[0]) | zero_byte_mask(differ[1]) << 8;
}
#endif
static_assert(WALK_GROUP <= 32, "a group's outcome fits a 32-bit mask");

// The list in order: each block from its last-carved node down to its first,
// the newest block first. Within a group the highest place is the newest.
recipient_node* walk(const recipient_index& index, padded_key key) {
  const wanted_key wanted = spread(key, index.positions);
  for (node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t g = (block->count + WALK_GROUP - 1) / WALK_GROUP; g-- > 0;) {
      const std::uint32_t equal = equal_keys(block->keys[g], wanted);
      if (equal != 0) {
        return block->nodes + g * WALK_GROUP + (std::bit_width(equal) - 1);
      }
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
