#include "recipient_index.h"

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
static_assert(sizeof(recipient_node) % alignof(recipient_node) == 0);
static_assert(sizeof(message_ref) % alignof(message_ref) == 0);

struct padded_key {
  std::uint64_t words[2];
};

padded_key make_key(const char* name, std::size_t length) {
  char bytes[RECIPIENT_KEY_SIZE] = {};
  std::memcpy(bytes, name, length);
  padded_key key;
  std::memcpy(key.words, bytes, sizeof key.words);
  return key;
}

const recipient_node* walk(const recipient_node* node, const padded_key& key) {
  for (; node != nullptr; node = node->next) {
    std::uint64_t words[2];
    std::memcpy(words, node->name, sizeof words);
    if (words[0] == key.words[0] && words[1] == key.words[1]) {
      return node;
    }
  }
  return nullptr;
}

}  // namespace

const recipient_node* find_recipient(const recipient_index& index, std::string_view name) {
  // No key is empty, and none is longer than RECIPIENT_KEY_MAX: such names
  // cannot be equal to any of them.
  if (name.empty() || name.size() > RECIPIENT_KEY_MAX) {
    return nullptr;
  }
  return walk(index.head, make_key(name.data(), name.size()));
}

bool index_message(recipient_index& index, std::string_view name, std::int64_t offset) {
  if (name.empty()) {
    return true;
  }
  // Found nodes are only ever read through find_recipient; the index owns them.
  recipient_node* node = const_cast<recipient_node*>(find_recipient(index, name));
  // Take the reference first, so that running out of memory leaves no node
  // without references behind.
  auto* ref = static_cast<message_ref*>(index.refs.allocate(sizeof(message_ref), REF_BLOCK_SIZE));
  if (ref == nullptr) {
    return false;
  }
  if (node == nullptr) {
    node = static_cast<recipient_node*>(index.nodes.allocate(sizeof(recipient_node), NODE_BLOCK_SIZE));
    if (node == nullptr) {
      return false;
    }
    const std::size_t kept = name.size() < RECIPIENT_KEY_MAX ? name.size() : RECIPIENT_KEY_MAX;
    std::memset(node->name, 0, sizeof node->name);
    std::memcpy(node->name, name.data(), kept);
    node->refs = nullptr;
    node->next = index.head;
    index.head = node;
  }
  ref->offset = offset;
  ref->next = node->refs;
  node->refs = ref;
  return true;
}
