// The walk of the recipient index: the list in order, from the head, each
// group of keys looked at first at a few positions and left when no key
// matches there, a key that does confirmed whole. Everything is in a header
// so that the insert, the path of every waiting message, inlines it; only
// the walks that are long anyway are calls.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "first_look.h"
#include "group_compare.h"
#include "recipient_key.h"
#include "recipient_list.h"

namespace recipient_walk {

// The positions looked at first are chosen as the index doubles, from this
// many keys on; below it, a walk is short whatever it looks at, and looks
// at the first four positions. From 64 keys, 100 syllable names cost 1.3
// times the instructions per message (230 against 176); from 512, a clan of
// 300 names 2.5 times (771 against 306).
inline constexpr std::uint64_t CHOSEN_FROM_KEYS = 128;

// A block's groups run from its first, at `keys`, to its last carved; a
// walk takes them from the last down to the first.
inline std::size_t groups_end(const node_block* block) {
  return block->keys_end;
}

// The node among the keys of the group at `group` that passed the first look
// (`lanes`, bit j for key j) whose whole key equals `key`: the newest, at the
// highest lane, as the list runs. Null when none does.
ALWAYS_INLINE recipient_node* confirmed(node_block* block, std::size_t group, std::uint32_t lanes,
                                        padded_key key) {
  // The group's nodes lie as many times further into the nodes as its keys
  // lie into the keys, where the node's size allows: a multiply, not a
  // divide and a multiply.
  recipient_node* nodes;
  constexpr std::size_t NODE_BYTES = WALK_GROUP * sizeof(recipient_node);
  if constexpr (NODE_BYTES % sizeof(group_keys) == 0) {
    nodes = reinterpret_cast<recipient_node*>(reinterpret_cast<unsigned char*>(block->nodes) +
                                              group * (NODE_BYTES / sizeof(group_keys)));
  } else {
    nodes = block->nodes + group / sizeof(group_keys) * WALK_GROUP;
  }
  while (lanes != 0) {
    // The highest lane: 31 less the zeros above it, which is the bit scan
    // that x86 has.
    const auto lane = static_cast<unsigned>(31 ^ std::countl_zero(lanes));
    if (key_at(nodes[lane].key) == key) {
      return nodes + lane;
    }
    lanes ^= 1u << lane;
  }
  return nullptr;
}

// What a walk does when a group passes the first look in vain.
enum class then { look_at_rarest, go_on };

// The walks that are calls (recipient_walk.cpp): from group
// `end` of `block` on, looking first where the wanted key's bytes are rarest
// (most walks never come here, and those that do have a long way to go);
// and the walk of a larger index, long enough that the call costs nothing
// beside it (inlined, GCC would keep one of its loop's pointers in memory).
[[gnu::noinline]] recipient_node* walk_at_rarest(const recipient_index& index, padded_key key,
                                                 node_block* block, std::size_t end);
[[gnu::noinline]] recipient_node* walk_at_chosen(const recipient_index& index, padded_key key);

// A walk goes on at the rarest positions once it has met look-alikes in
// vain this many times: at once when a group holds more than one, which
// keys that share their bytes as a population do (guests numbered after
// Guest); at the fourth group of one, which chance gives names that merely
// happen to agree. Looking at the rarest positions costs a choice of them,
// worth it only for a key that will meet more.
inline constexpr unsigned LOOK_ALIKES_BEFORE_RAREST = 4;

// Counts a group met in vain with the keys that passed its first look.
ALWAYS_INLINE bool time_for_rarest(unsigned& met, std::uint32_t lanes) {
  met += (lanes & (lanes - 1)) != 0 ? LOOK_ALIKES_BEFORE_RAREST : 1;
  return met >= LOOK_ALIKES_BEFORE_RAREST;
}

// Where the walk stands after a group: done, with the node found or null,
// or to go on.
struct walk_step {
  bool done;
  recipient_node* found;
};

// The group at `offset` of `block`'s keys, with the outcome of its first
// look: done when a key that passed it equals `key`, or when, having met
// groups in vain often enough, the walk went on at the rarest positions.
template <then IN_VAIN>
ALWAYS_INLINE walk_step after_group(const recipient_index& index, padded_key key, node_block* block,
                                    std::size_t offset, group_hits hits, unsigned& in_vain) {
  const std::uint32_t lanes = hit_lanes(hits);
  if (lanes == 0) {
    return {false, nullptr};
  }
  if (recipient_node* found = confirmed(block, offset, lanes, key)) {
    return {true, found};
  }
  if constexpr (IN_VAIN == then::look_at_rarest) {
    if (time_for_rarest(in_vain, lanes)) {
      return {true, walk_at_rarest(index, key, block, offset)};
    }
  }
  return {false, nullptr};
}

// The pair of groups ending at `at` or below, down to `stop`, the nearer
// first, that lets a key pass the first look: where the lower of them
// starts, or null when none does. This is most of the walk: written out two
// groups at a time, so that every build does it so, with one test of both
// outcomes and one turn of the loop.
template <class Look>
ALWAYS_INLINE const unsigned char* passing_pair(const unsigned char* at, const unsigned char* stop,
                                                const Look& look) {
  constexpr std::size_t GROUP = sizeof(group_keys);
  while (at != stop) {
    at -= 2 * GROUP;
    if (any_hit(first_look_at(at + GROUP, look), first_look_at(at, look))) {
      return at;
    }
  }
  return nullptr;
}

// The list in order: each block from its last-carved group down to its
// first, the newest block first; within a group the highest lane is the
// newest. The walk of the groups of `block` before byte `end` of its keys,
// then of the older blocks, with `look` as its first look. Once it has met
// groups in vain, it looks from then on where the wanted key's own bytes are
// rarest: a key that meets look-alikes at the positions chosen for all, as
// a numbered guest among other players does, would meet them again in the
// groups to come.
template <then IN_VAIN, class Look>
ALWAYS_INLINE recipient_node* walk_on(const recipient_index& index, padded_key key,
                                      const Look& look, node_block* block, std::size_t end) {
  constexpr std::size_t GROUP = sizeof(group_keys);
  unsigned in_vain = 0;
  while (block != nullptr) {
    const unsigned char* const keys = &block->keys[0][0][0];
    // Pairs of groups down to `pairs_end`; a group before them is left for
    // last.
    const unsigned char* const pairs_end = keys + end % (2 * GROUP);
    for (const unsigned char* at = keys + end;
         (at = passing_pair(at, pairs_end, look)) != nullptr;) {
      // A key of one of the two passed: each in turn. The outcome of each
      // is had again: it costs less than keeping both.
      const auto offset = static_cast<std::size_t>(at - keys);
      walk_step step = after_group<IN_VAIN>(index, key, block, offset + GROUP,
                                            first_look_at(at + GROUP, look), in_vain);
      if (!step.done) {
        step = after_group<IN_VAIN>(index, key, block, offset, first_look_at(at, look), in_vain);
      }
      if (step.done) {
        return step.found;
      }
    }
    if (pairs_end != keys) {
      const walk_step step =
          after_group<IN_VAIN>(index, key, block, 0, first_look_at(keys, look), in_vain);
      if (step.done) {
        return step.found;
      }
    }
    block = block->older;
    end = block != nullptr ? groups_end(block) : 0;
  }
  return nullptr;
}

// The walk of a small index: one block of a few groups, which it looks at
// first at their first four positions, a group at a time. Names that share
// their first letters (Guest000001, [KoS]Aldric) meet look-alikes there, and
// after as many groups met in vain as a larger index's walk, it goes on at
// the rarest positions as that walk does.
static_assert(CHOSEN_FROM_KEYS <= NODES_PER_BLOCK, "a small index is one block");

ALWAYS_INLINE recipient_node* walk_small(const recipient_index& index, node_block* block,
                                         padded_key key) {
  const first_positions_look look = look_at_first_positions(key);
  const unsigned char* const keys = &block->keys[0][0][0];
  unsigned in_vain = 0;
  // A block holds a group from its first node on. The steps after a group
  // are after_group's, written out: through it, this loop cost 5 more
  // instructions per message for 10 names, 22 more for 100.
  std::size_t offset = groups_end(block);
  do {
    offset -= sizeof(group_keys);
    const std::uint32_t lanes = hit_lanes(first_look_at(keys + offset, look));
    if (lanes != 0) {
      if (recipient_node* found = confirmed(block, offset, lanes, key)) {
        return found;
      }
      if (time_for_rarest(in_vain, lanes)) {
        return walk_at_rarest(index, key, block, offset);
      }
    }
  } while (offset != 0);
  return nullptr;
}

// A small index looks first at the first positions; a larger one where it
// chose.
ALWAYS_INLINE recipient_node* walk(const recipient_index& index, padded_key key) {
  if (index.positions.keys >= CHOSEN_FROM_KEYS) {
    return walk_at_chosen(index, key);
  }
  return index.newest_block != nullptr ? walk_small(index, index.newest_block, key) : nullptr;
}

}  // namespace recipient_walk
