// The recipient index: the insert of a message, which carves a node for a
// new name and chooses where walks look first as the index grows, and the
// lookup.
#include "recipient_index.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// What a walk on its own plan may pay: all it must.
constexpr std::uint64_t NO_LIMIT = UINT64_MAX;

// Chooses where walks look first, from a sample of the index's keys taken
// by stride from every block and the counts of every key's bytes, and lays
// every group's rows out anew: whole rows move, each to its position's new
// place.
void choose_where_walks_look(recipient_index& index) {
  // An odd stride, so that the sample does not keep to the powers of two
  // that names numbered in order repeat at.
  const std::uint64_t stride = index.keys > SAMPLED_KEYS ? index.keys / SAMPLED_KEYS | 1 : 1;
  std::size_t taken = 0;
  std::uint64_t place = 0;
  for (const node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t n = 0; n < block->count && taken < SAMPLED_KEYS; ++n, ++place) {
      if (place % stride == 0) {
        std::memcpy(index.sample.keys[taken++], block->nodes[n].key, RECIPIENT_KEY_SIZE);
      }
    }
  }
  const first_look before = index.look;
  index.look = choose_first_look(index.sample, taken, index.byte_counts, index.keys);
  index.plan.looked_at = index.look.looked_at;
  for (std::size_t r = 0; r < RECIPIENT_KEY_MAX; ++r) {
    index.plan.offsets[r] = static_cast<std::uint16_t>(row_offset(r));
    index.plan.positions[r] = index.look.order[r];
  }
  std::size_t row_before[RECIPIENT_KEY_SIZE];
  for (std::size_t r = 0; r < RECIPIENT_KEY_SIZE; ++r) {
    row_before[before.order[r]] = r;
  }
  for (node_block* block = index.newest_block; block != nullptr; block = block->older) {
    for (std::size_t g = 0; g < block->rows_end / sizeof(group_rows); ++g) {
      unsigned char* const rows = &block->rows[g][0][0];
      unsigned char laid[RECIPIENT_KEY_SIZE][WALK_GROUP];  // as laid before, in order
      std::memcpy(laid, rows, sizeof(group_rows));
      std::memcpy(laid[ROWS_AHEAD], rows + row_offset(ROWS_AHEAD), sizeof(group_rows));
      for (std::size_t r = 0; r < RECIPIENT_KEY_SIZE; ++r) {
        std::memcpy(rows + row_offset(r), laid[row_before[index.look.order[r]]], WALK_GROUP);
      }
    }
  }
}

// Carves a node for `key` and puts it at the head of the list, or answers
// null, having changed nothing, when memory has run out.
recipient_node* add_node(recipient_index& index, const unsigned char* key) {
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
    unsigned char* const rows = &block->rows[block->count / WALK_GROUP][0][0];
    std::memset(rows, UNCARVED, sizeof(group_rows));
    std::memset(rows + row_offset(ROWS_AHEAD), UNCARVED, sizeof(group_rows));
    block->rows_end += sizeof(group_rows);
  }
  recipient_node* node = block->nodes + block->count;
  std::memcpy(node->key, key, RECIPIENT_KEY_SIZE);
  // Its rows, in the order that the index's look puts them, and its bytes
  // counted: unrolled in the source, as -O2 does not, where every message
  // is a new name they are a tenth of the work.
  const std::size_t n = block->count++;
  unsigned char* const rows = &block->rows[n / WALK_GROUP][0][n % WALK_GROUP];
#pragma GCC unroll RECIPIENT_KEY_SIZE
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    rows[row_offset(b)] = key[index.look.order[b]];
    ++index.byte_counts[b][key[b]];
  }
  node->refs = NO_REF;
  node->next = index.head;
  index.head = node;
  // Chosen with the first key, and anew each time the index doubles, so
  // that the choices cost a bounded share of the walks between them. (Not
  // std::has_single_bit: on x86-64 without POPCNT that calls the compiler's
  // runtime.)
  ++index.keys;
  index.most_passed = index.keys / KEYS_PER_PASS + PASSES_ALLOWED;
  if ((index.keys & (index.keys - 1)) == 0) {
    choose_where_walks_look(index);
  }
  return node;
}

}  // namespace

recipient_node* walk_on_own_plan(const recipient_index& index, recipient_walk::walk_stop stop,
                                 const unsigned char* key) {
  // The rows in the order of how many keys hold the wanted key's byte at
  // their position, the fewest first; rows of equal counts in the index's
  // order. The first ones then let through few keys, whatever the others
  // are like.
  walk_plan plan{index.plan.looked_at, {}, {}};
  std::uint32_t holders[RECIPIENT_KEY_MAX];
  for (std::size_t row = 0; row < RECIPIENT_KEY_MAX; ++row) {
    const std::uint8_t b = index.look.order[row];
    const std::uint32_t held = index.byte_counts[b][key[b]];
    std::size_t at = row;
    for (; at > 0 && holders[at - 1] > held; --at) {
      holders[at] = holders[at - 1];
      plan.offsets[at] = plan.offsets[at - 1];
      plan.positions[at] = plan.positions[at - 1];
    }
    holders[at] = held;
    plan.offsets[at] = static_cast<std::uint16_t>(row_offset(row));
    plan.positions[at] = b;
  }
  walk_state state{key, 0, NO_LIMIT};
  return recipient_walk::walk_from<false>(stop.block, stop.below, plan, state).found;
}

const recipient_node* find_recipient(const recipient_index& index, std::string_view name) {
  // No key is empty, and none is longer than RECIPIENT_KEY_MAX: such names
  // cannot be equal to any of them.
  if (name.empty() || name.size() > RECIPIENT_KEY_MAX) {
    return nullptr;
  }
  alignas(RECIPIENT_KEY_SIZE) unsigned char key[RECIPIENT_KEY_SIZE] = {};
  std::memcpy(key, name.data(), name.size());
  return walk(index, key);
}

index_result index_message(recipient_index& index, std::string_view name, std::int64_t offset) {
  unsigned char field[RECIPIENT_KEY_SIZE] = {};
  std::memcpy(field, name.data(), name.size() < sizeof field ? name.size() : sizeof field);
  return index_name_field(index, field, offset % OFFSET_STEP == 0 ? offset / OFFSET_STEP : -1);
}

index_result add_first_message(recipient_index& index, const unsigned char* key,
                               std::uint32_t record) {
  // Room for the reference first, and then the node, so that running out of
  // memory for either changes nothing; the reference then cannot fail.
  if (!index.refs.reserve()) {
    return index_result::out_of_memory;
  }
  recipient_node* node = add_node(index, key);
  if (node == nullptr) {
    return index_result::out_of_memory;
  }
  index.refs.add({record, NO_REF});
  node->refs = index.refs.count;
  return index_result::indexed;
}

std::array<char, RECIPIENT_KEY_SIZE> node_key(const recipient_node& node) {
  std::array<char, RECIPIENT_KEY_SIZE> key;
  std::memcpy(key.data(), node.key, sizeof node.key);
  return key;
}

recipient_index::~recipient_index() {
  while (newest_block != nullptr) {
    node_block* older = newest_block->older;
    std::free(newest_block);
    newest_block = older;
  }
}
