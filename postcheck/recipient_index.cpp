#include "recipient_index.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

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

// Chooses where the walk looks first from a sample of the index's keys,
// taken by stride from every block.
void choose_first_look(recipient_index& index) {
  static sampled_keys sampled;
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
  choose_first_look(index.positions, sampled, taken);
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
