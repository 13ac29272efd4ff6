// The list of the recipient index: its nodes, carved from blocks that hold
// their keys byte by byte for the walk, and the index as a whole.
//
// It is a singly linked list on purpose. New nodes go to the head, so nodes
// run from the name first met last in the file to the name first met first;
// new references go to the head of their node, newest first. A lookup walks
// the list from the head and compares keys byte for byte: nothing is hashed
// or sorted.
//
// Nodes are carved one after another from blocks, and each new one goes to
// the head. So the list runs through the newest block from its last-carved
// node down to its first, then on through the block before it, and so on:
// the walk (recipient_walk.h) follows that order by place rather than by
// loading each node's `next` before it can compare the next key, and it
// compares the keys of WALK_GROUP nodes at once. The `next` links still make
// the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "first_look.h"
#include "group_compare.h"
#include "recipient_key.h"
#include "ref_pool.h"

struct recipient_node {
  // The key, zero-padded to RECIPIENT_KEY_SIZE bytes so that two keys are
  // equal exactly when all their bytes are. A copy of it, byte by byte, is
  // stored with the keys of the node's group, for the walk's first look;
  // this one confirms a key that passed it.
  unsigned char key[RECIPIENT_KEY_SIZE];
  std::uint32_t refs;  // the number of the newest reference; never NO_REF
  recipient_node* next;
};

// 256 groups to a block, 4,096 nodes in 192 KiB: a walk then steps from
// block to block seldom enough not to count (64 groups cost 1.3% more
// instructions per message for 10,000 names, 16 groups 4.7% more for
// 1,000), and a small index takes only the pages of it that it fills, as
// calloc leaves the others to the system.
inline constexpr std::size_t GROUPS_PER_BLOCK = 256;
inline constexpr std::size_t NODES_PER_BLOCK = GROUPS_PER_BLOCK * WALK_GROUP;

struct node_block {
  node_block* older;     // the block carved before this one, or null
  std::size_t count;     // nodes carved so far; the rest are zero bytes, whose
                         // empty key equals no name
  std::size_t keys_end;  // the end of the carved groups' keys, in bytes
  // The keys, a group of WALK_GROUP nodes at a time and byte by byte:
  // keys[g][b][j] is byte b of the key of nodes[g * WALK_GROUP + j]. One
  // vector compare then tests byte b of a whole group's keys. They are kept
  // apart from the nodes, so that a walk reads nothing but keys until a key
  // passes the first look.
  alignas(WALK_GROUP) group_keys keys[GROUPS_PER_BLOCK];
  recipient_node nodes[NODES_PER_BLOCK];
};

// The key of `node`: RECIPIENT_KEY_SIZE bytes, the name's characters
// followed by zero bytes.
std::array<char, RECIPIENT_KEY_SIZE> node_key(const recipient_node& node);

struct recipient_index {
  recipient_index() = default;
  recipient_index(const recipient_index&) = delete;
  recipient_index& operator=(const recipient_index&) = delete;
  ~recipient_index();

  recipient_node* head = nullptr;
  node_block* newest_block = nullptr;  // the block that holds head
  ref_pool refs;
  key_positions positions;
};
