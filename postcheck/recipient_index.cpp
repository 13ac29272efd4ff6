// The recipient index: the insert of a message, which carves a node for a
// new name and chooses where walks look first as the index grows, and the
// lookup.
#include "recipient_index.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the first-look bytes of the key of node n of `block` into its
// group's rows, in the order that `look` puts them.
void store_rows(const first_look& look, node_block& block, std::size_t n) {
  group_rows& rows = block.rows[n / WALK_GROUP];
  for (std::size_t r = 0; r < MOST_LOOKED_AT; ++r) {
    rows[r][n % WALK_GROUP] = block.nodes[n].key[look.order[r]];
  }
}

// Chooses where walks look first, from a sample of the index's keys taken
// by stride from every block, and lays every group's rows out anew.
void choose_first_look(recipient_index& index) {
  const std::uint64_t stride = index.keys > SAMPLED_KEYS ? index.keys / SAMPLED_KEYS : 1;
  std::size_t taken = 0;
  std::uint64_t place = 0;
  for (const node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t n = 0; n < block->count && taken < SAMPLED_KEYS; ++n, ++place) {
      if (place % stride == 0) {
        std::memcpy(index.sample.keys[taken++], block->nodes[n].key, RECIPIENT_KEY_SIZE);
      }
    }
  }
  index.look = choose_first_look(index.sample, taken, index.keys);
  for (node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t n = 0; n < block->count; ++n) {
      store_rows(index.look, *block, n);
    }
  }
}

// Carves a node for `key` and puts it at the head of the list, or answers
// null when memory has run out.
recipient_node* add_node(recipient_index& index, padded_key key) {
  node_block* block = index.newest_block;
  if (block == nullptr || block->count == NODES_PER_BLOCK) {
    block = static_cast<node_block*>(std::calloc(1, sizeof(node_block)));
    if (block == nullptr) {
      return nullptr;
    }
    block->older = index.newest_block;
    index.newest_block = block;
  }
  if (block->count % WALK_GROUP == 0) {
    std::memset(block->rows[block->count / WALK_GROUP], UNCARVED, sizeof(group_rows));
    block->rows_end += sizeof(group_rows);
  }
  recipient_node* node = block->nodes + block->count;
  store_key(key, node->key);
  store_rows(index.look, *block, block->count++);
  node->refs = NO_REF;
  node->next = index.head;
  index.head = node;
  // Chosen anew each time the index doubles, so that the choices cost a
  // bounded share of the walks between them. (Not std::has_single_bit: on
  // x86-64 without POPCNT that calls the compiler's runtime.)
  ++index.keys;
  if (index.keys >= 2 && (index.keys & (index.keys - 1)) == 0) {
    choose_first_look(index);
  }
  return node;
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

index_result add_first_message(recipient_index& index, padded_key key, std::uint32_t record) {
  // The reference first, so that running out of memory leaves no node
  // without references behind.
  if (!index.refs.add({record, NO_REF})) {
    return index_result::out_of_memory;
  }
  recipient_node* node = add_node(index, key);
  if (node == nullptr) {
    return index_result::out_of_memory;
  }
  node->refs = index.refs.count;
  return index_result::indexed;
}
