// The recipient index: the insert of a message, which carves a node for a
// new name and chooses where walks look first as the index grows, and the
// lookup.
#include "recipient_index.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "recipient_walk.h"

namespace {

using recipient_walk::CHOSEN_FROM_KEYS;
using recipient_walk::walk;

// Gathers a sample of the index's keys, by stride from every block, and
// chooses from it where walks look first.
void choose_first_look(recipient_index& index) {
  sampled_keys sampled;
  const std::uint64_t keys = index.positions.keys;
  const std::uint64_t stride = keys > SAMPLED_KEYS ? keys / SAMPLED_KEYS : 1;
  std::size_t taken = 0;
  std::uint64_t place = 0;
  for (const node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t n = 0; n < block->count && taken < SAMPLED_KEYS; ++n, ++place) {
      if (place % stride == 0) {
        std::memcpy(sampled[taken++], block->nodes[n].key, RECIPIENT_KEY_SIZE);
      }
    }
  }
  choose_first_look(index.positions, sampled, taken);
}

// Carves a node for `key` and puts it at the head of the list, or answers
// null when memory has run out.
recipient_node* add_node(recipient_index& index, padded_key key) {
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
  const std::size_t lane = block->count % WALK_GROUP;
  if (lane == 0) {
    block->keys_end += sizeof(group_keys);
  }
  recipient_node* node = block->nodes + block->count++;
  store_key(key, node->key);
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    keys[b][lane] = node->key[b];
  }
  node->refs = NO_REF;
  node->next = index.head;
  index.head = node;
  count_key_bytes(index.positions, node->key);
  if (index.positions.keys >= CHOSEN_FROM_KEYS && std::has_single_bit(index.positions.keys)) {
    choose_first_look(index);
  }
  return node;
}

// `key` is not empty. Inlined into both callers: this is the path of every
// waiting message.
ALWAYS_INLINE index_result add_message(recipient_index& index, padded_key key,
                                       std::int64_t record) {
  if (record < 0 || record > std::int64_t{UINT32_MAX} || index.refs.full()) {
    return index_result::too_large;
  }
  // Every name is filed under its key, a long one too: a node per message
  // to a long name would make every later walk pass all of them.
  recipient_node* node = walk(index, key);
  // Take the reference first, so that running out of memory leaves no node
  // without references behind.
  if (!index.refs.add(
          {static_cast<std::uint32_t>(record), node != nullptr ? node->refs : NO_REF})) {
    return index_result::out_of_memory;
  }
  if (node == nullptr) {
    node = add_node(index, key);
    if (node == nullptr) {
      return index_result::out_of_memory;
    }
  }
  node->refs = index.refs.count;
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
  if (name.empty()) {
    return index_result::indexed;
  }
  // An offset that is no record's is past what a reference holds.
  return add_message(index, key_of(name), offset % OFFSET_STEP == 0 ? offset / OFFSET_STEP : -1);
}

index_result index_name_field(recipient_index& index, const unsigned char* field,
                              std::int64_t record) {
  return field[0] == 0 ? index_result::indexed : add_message(index, key_of_field(field), record);
}
