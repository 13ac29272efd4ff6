// The walk of the recipient index: the list in order, from the head, each
// group of keys looked at first in a few rows and left when no key matches
// there; a group where several keys still match is looked at further, a row
// at a time, until at most one does, and that one is confirmed whole.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "first_look.h"
#include "group_compare.h"
#include "recipient_key.h"
#include "recipient_list.h"

// The rows a walk looks at, where each lies (row_offset) and the position
// of the key that it holds, in the order the walk looks at them: the first
// `looked_at` in every group, the others in a group where more than one key
// matched those. The index's own plan looks at the rows in their order. The
// last row holds the position that is zero in every key (first_look keeps
// it last), so no walk looks there.
struct walk_plan {
  std::size_t looked_at;
  std::uint16_t offsets[RECIPIENT_KEY_MAX];
  std::uint8_t positions[RECIPIENT_KEY_MAX];
};

// One walk's wanted key and what it has paid past its first looks.
struct walk_state {
  const unsigned char* key;  // RECIPIENT_KEY_SIZE bytes, aligned as a node's key
  // Keys confirmed in vain, and rows looked at past the first look, so far;
  // and how many the walk lets its plan cost before it takes one of its
  // own, read only when it may have paid more.
  std::uint64_t passed;
  const std::uint64_t& most_passed;
};

namespace recipient_walk {

// The lanes of the two groups whose rows are at `at` that are left of
// `lanes` (bit j for node j of the lower group, WALK_GROUP + j of the
// upper), the keys that matched the plan's first rows, when the two groups
// are looked at further, row by row in the plan's order, until at most one
// key matches.
POSTCHECK_ALWAYS_INLINE std::uint32_t narrowed(const unsigned char* at, std::uint32_t lanes,
                                               const walk_plan& plan, walk_state& state) {
  for (std::size_t r = plan.looked_at; (lanes & (lanes - 1)) != 0 && r < RECIPIENT_KEY_MAX;
       ++r, ++state.passed) {
    const key_lanes byte = in_every_lane(state.key[plan.positions[r]]);
    lanes &= hit_lanes(row_matches(at + sizeof(group_rows) + plan.offsets[r], byte)) << WALK_GROUP |
             hit_lanes(row_matches(at + plan.offsets[r], byte));
  }
  return lanes;
}

// The nodes of the group whose rows are at `at` of `block`'s: as many times
// further into the nodes as the rows lie into the rows, a shift rather than
// a divide and a multiply.
POSTCHECK_ALWAYS_INLINE recipient_node* nodes_of(node_block* block, const unsigned char* at) {
  constexpr std::size_t NODE_BYTES = WALK_GROUP * sizeof(recipient_node);
  static_assert(NODE_BYTES % sizeof(group_rows) == 0);
  const auto rows_in = static_cast<std::size_t>(at - &block->rows[0][0][0]);
  return reinterpret_cast<recipient_node*>(reinterpret_cast<unsigned char*>(block->nodes) +
                                           rows_in * (NODE_BYTES / sizeof(group_rows)));
}

// Where a walk ended: at the node found, at the end of the list (both
// null), or having paid more than its plan may cost, before the groups
// whose rows are the first `below` bytes of `block`'s.
struct walk_stop {
  recipient_node* found;
  node_block* block;
  std::size_t below;
};

// The node whose whole key is the wanted one among `lanes`, the keys of
// the groups whose rows are at `at` and nodes at `nodes` that matched the
// plan's first rows (bit j for node j), or null. The lowest is confirmed
// first; if it is not the wanted key and two or more are left, they are
// narrowed before each is confirmed. A key has one node, so the order in
// which they are tried changes nothing.
POSTCHECK_ALWAYS_INLINE recipient_node* settled(recipient_node* nodes, const unsigned char* at,
                                                std::uint32_t lanes, const walk_plan& plan,
                                                walk_state& state) {
  recipient_node* const lowest = nodes + static_cast<unsigned>(std::countr_zero(lanes));
  if (same_key(lowest->key, state.key)) {
    return lowest;
  }
  lanes &= lanes - 1;
  if ((lanes & (lanes - 1)) != 0) {
    lanes = narrowed(at, lanes, plan, state);
  }
  for (++state.passed; lanes != 0; lanes &= lanes - 1, ++state.passed) {
    recipient_node* const node = nodes + static_cast<unsigned>(std::countr_zero(lanes));
    if (same_key(node->key, state.key)) {
      return node;
    }
  }
  return nullptr;
}

// The walk on with `plan` from the groups whose rows end `below` bytes into
// `block`'s, which is not null: each block from there down to its first
// group, then the older blocks from their last. Two groups at a time, with
// one test of both outcomes: that is most of the walk; an odd group is
// taken alone first. The index's own plan (IN_ORDER) looks at rows whose
// places are known when compiling.
template <std::size_t ROWS, bool IN_ORDER>
POSTCHECK_ALWAYS_INLINE walk_stop walk_looking_at(node_block* block, std::size_t below,
                                                  const walk_plan& plan, walk_state& state) {
  key_lanes wanted[ROWS];
  std::size_t offsets[ROWS];
#pragma GCC unroll MOST_LOOKED_AT
  for (std::size_t r = 0; r < ROWS; ++r) {
    wanted[r] = in_every_lane(state.key[plan.positions[r]]);
    offsets[r] = IN_ORDER ? row_offset(r) : plan.offsets[r];
  }
  constexpr std::size_t GROUP = sizeof(group_rows);
  for (;;) {
    const unsigned char* const rows = &block->rows[0][0][0];
    const unsigned char* at = rows + below;
    if (below % (2 * GROUP) != 0) {
      at -= GROUP;
      const std::uint32_t lanes = hit_lanes(first_look_at(at, wanted, offsets));
      if (lanes != 0) {
        if (recipient_node* found = settled(nodes_of(block, at), at, lanes, plan, state)) {
          return {found, nullptr, 0};
        }
      }
    }
    while (at != rows) {
      at -= 2 * GROUP;
      // Both groups' outcomes in one mask: the upper group's nodes follow
      // the lower's, as its lanes follow theirs.
      const std::uint32_t lanes = hit_lanes(first_look_at(at + GROUP, wanted, offsets))
                                      << WALK_GROUP |
                                  hit_lanes(first_look_at(at, wanted, offsets));
      if (lanes != 0) {
        if (recipient_node* found = settled(nodes_of(block, at), at, lanes, plan, state)) {
          return {found, nullptr, 0};
        }
        // Checked where more than one key passed, and so before a walk that
        // passes many pays much.
        if ((lanes & (lanes - 1)) != 0 && state.passed > state.most_passed) {
          return {nullptr, block, static_cast<std::size_t>(at - rows)};
        }
      }
    }
    block = block->older;
    if (block == nullptr) {
      return {nullptr, nullptr, 0};
    }
    below = block->rows_end;
  }
}

// walk_looking_at for the plan's count of first rows.
template <bool IN_ORDER>
POSTCHECK_ALWAYS_INLINE walk_stop walk_from(node_block* block, std::size_t below,
                                            const walk_plan& plan, walk_state& state) {
  static_assert(FEWEST_LOOKED_AT == 3 && MOST_LOOKED_AT == 6, "a walk for each count");
  // The fewest first, where most walks of small indexes and of names that
  // vary much are.
  switch (plan.looked_at) {
    case 3:
      [[likely]] return walk_looking_at<3, IN_ORDER>(block, below, plan, state);
    case 4:
      return walk_looking_at<4, IN_ORDER>(block, below, plan, state);
    case 5:
      return walk_looking_at<5, IN_ORDER>(block, below, plan, state);
    case 6:
      return walk_looking_at<6, IN_ORDER>(block, below, plan, state);
    default:
      __builtin_unreachable();
  }
}

}  // namespace recipient_walk
