#include "recipient_index.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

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

namespace {

// A few hundred names fill a node block; a small index then costs one block.
constexpr std::size_t NODE_BLOCK_SIZE = 8192;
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

recipient_node* walk(recipient_node* node, const padded_key& key) {
  for (; node != nullptr; node = node->next) {
    std::uint64_t words[2];
    std::memcpy(words, node->name, sizeof words);
    if (((words[0] ^ key.words[0]) | (words[1] ^ key.words[1])) == 0) {
      return node;
    }
  }
  return nullptr;
}

// `key` is not empty.
bool add_message(recipient_index& index, const padded_key& key, std::int64_t offset) {
  // Every name is filed under its key, a long one too: a node per message
  // to a long name would make every later walk pass all of them.
  recipient_node* node = walk(index.head, key);
  // Take the reference first, so that running out of memory leaves no node
  // without references behind.
  auto* ref = static_cast<message_ref*>(index.refs.allocate(sizeof(message_ref), REF_BLOCK_SIZE));
  if (ref == nullptr) {
    return false;
  }
  if (node == nullptr) {
    node =
        static_cast<recipient_node*>(index.nodes.allocate(sizeof(recipient_node), NODE_BLOCK_SIZE));
    if (node == nullptr) {
      return false;
    }
    std::memcpy(node->name, key.words, sizeof node->name);
    node->refs = nullptr;
    node->next = index.head;
    index.head = node;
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
  return walk(index.head, key_of(name));
}

bool index_message(recipient_index& index, std::string_view name, std::int64_t offset) {
  return name.empty() || add_message(index, key_of(name), offset);
}

bool index_name_field(recipient_index& index, const unsigned char* field, std::int64_t offset) {
  return field[0] == 0 || add_message(index, key_of_field(field), offset);
}
