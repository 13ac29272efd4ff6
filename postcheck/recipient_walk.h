// The walk of the recipient index: the list in order, from the head, each
// group of keys looked at first at the positions that the index chose and
// left when no key matches there, a key that does confirmed whole.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "group_compare.h"
#include "recipient_key.h"
#include "recipient_list.h"

namespace recipient_walk {

// The node among the WALK_GROUP at `nodes` that passed the first look
// (`lanes`, bit j for node j) whose whole key equals `key`, or null. A key
// has one node, so the order in which they are tried changes nothing.
ALWAYS_INLINE recipient_node* confirmed(recipient_node* nodes, std::uint32_t lanes,
                                        const unsigned char* key) {
  for (; lanes != 0; lanes &= lanes - 1) {
    recipient_node* const node = nodes + static_cast<unsigned>(std::countr_zero(lanes));
    if (same_key(node->key, key)) {
      return node;
    }
  }
  return nullptr;
}

// The nodes of the group whose rows are at `at` of `block`'s: as many times
// further into the nodes as the rows lie into the rows, a shift rather than
// a divide and a multiply.
ALWAYS_INLINE recipient_node* nodes_of(node_block* block, const unsigned char* at) {
  constexpr std::size_t NODE_BYTES = WALK_GROUP * sizeof(recipient_node);
  static_assert(NODE_BYTES % sizeof(group_rows) == 0);
  const auto rows_in = static_cast<std::size_t>(at - &block->rows[0][0][0]);
  return reinterpret_cast<recipient_node*>(reinterpret_cast<unsigned char*>(block->nodes) +
                                           rows_in * (NODE_BYTES / sizeof(group_rows)));
}

// Each block from its last group down to its first, the newest block first.
// Two groups at a time, with one test of both outcomes: that is most of the
// walk. An odd group is taken alone first, at the top.
template <std::size_t ROWS>
ALWAYS_INLINE recipient_node* walk_looking_at(const recipient_index& index,
                                              const unsigned char* key) {
  key_lanes wanted[ROWS];
#pragma GCC unroll 6
  for (std::size_t r = 0; r < ROWS; ++r) {
    wanted[r] = in_every_lane(key[index.look.order[r]]);
  }
  constexpr std::size_t GROUP = sizeof(group_rows);
  for (node_block* block = index.newest_block; block != nullptr; block = block->older) {
    const unsigned char* const rows = &block->rows[0][0][0];
    const unsigned char* at = rows + block->rows_end;
    if (block->rows_end % (2 * GROUP) != 0) {
      at -= GROUP;
      if (recipient_node* found =
              confirmed(nodes_of(block, at), hit_lanes(first_look_at(at, wanted)), key)) {
        return found;
      }
    }
    while (at != rows) {
      at -= 2 * GROUP;
      // Both groups' outcomes in one mask: the upper group's nodes follow
      // the lower's, as its lanes follow theirs.
      const std::uint32_t lanes = hit_lanes(first_look_at(at + GROUP, wanted)) << WALK_GROUP |
                                  hit_lanes(first_look_at(at, wanted));
      if (lanes != 0) {
        if (recipient_node* found = confirmed(nodes_of(block, at), lanes, key)) {
          return found;
        }
      }
    }
  }
  return nullptr;
}

}  // namespace recipient_walk

// The first node, in list order, whose key equals `key`, or null. Inlined
// into the scan's loop: the loop for the index's count of positions. The
// walk reads the key's bytes from memory, aligned as a node's key, where a
// byte at a position known only when running is one load.
ALWAYS_INLINE recipient_node* walk(const recipient_index& index, padded_key key) {
  using recipient_walk::walk_looking_at;
  alignas(RECIPIENT_KEY_SIZE) unsigned char bytes[RECIPIENT_KEY_SIZE];
  store_key(key, bytes);
  static_assert(FEWEST_LOOKED_AT == 3 && MOST_LOOKED_AT == 6, "a walk for each count");
  switch (index.look.looked_at) {
    case 3:
      return walk_looking_at<3>(index, bytes);
    case 4:
      return walk_looking_at<4>(index, bytes);
    case 5:
      return walk_looking_at<5>(index, bytes);
    case 6:
      return walk_looking_at<6>(index, bytes);
    default:
      __builtin_unreachable();
  }
}
