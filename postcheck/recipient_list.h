// The list of the recipient index: its nodes, carved from blocks that hold
// their keys byte by byte for the walk.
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
#include <bit>
#include <cstddef>
#include <cstdint>

#include "first_look.h"
#include "group_compare.h"
#include "recipient_key.h"

struct recipient_node {
  // The key, zero-padded to RECIPIENT_KEY_SIZE bytes so that two keys are
  // equal exactly when all their bytes are. Some of its bytes are copied
  // into its group's rows for the walk's first look; this confirms a key
  // that passed it.
  alignas(RECIPIENT_KEY_SIZE) unsigned char key[RECIPIENT_KEY_SIZE];
  std::uint32_t refs;  // the number of the newest reference; never NO_REF
  recipient_node* next;
};

// A group's rows: row r holds, in lane j, the byte of the key of the
// group's node j at the position that the index's first_look puts r-th.
// Every position has a row, so that a walk can go on from its first look, a
// row at a time, for as long as more than one key of the group still
// matches (recipient_walk.h). The first ROWS_AHEAD rows, which every walk
// reads, lie in a block's group_rows one group after another, in room for a
// power of two of them, so that the walk finds a group's nodes from its rows
// with shifts; the others lie as far after them as a block's first rows go,
// where no walk that leaves a group at its first look reads them.
inline constexpr std::size_t ROWS_AHEAD = std::bit_ceil(MOST_LOOKED_AT);
static_assert(2 * ROWS_AHEAD == RECIPIENT_KEY_SIZE, "a group's rows in two halves");
using group_rows = unsigned char[ROWS_AHEAD][WALK_GROUP];

// Rows of nodes not yet carved hold this byte, which no name holds in
// practice, so that they pass no first look: a short wanted key has zero
// bytes where an uncarved key would. Were one to pass, its zero key would
// still equal no name.
inline constexpr unsigned char UNCARVED = 0x01;

// The groups per block: the walk steps from block to block seldom enough
// not to count, and a small index takes only the pages of a block that it
// fills, as calloc leaves the others to the system (docs/performance.md).
inline constexpr std::size_t GROUPS_PER_BLOCK = 256;
inline constexpr std::size_t NODES_PER_BLOCK = GROUPS_PER_BLOCK * WALK_GROUP;

struct node_block {
  node_block* older;     // the block carved before this one, or null
  std::size_t count;     // nodes carved so far
  std::size_t rows_end;  // the end of the rows of the groups begun
  // Kept apart from the nodes, so that a walk reads nothing but rows until
  // a key passes the first look: the first rows of every group, then the
  // others.
  alignas(WALK_GROUP) group_rows rows[2 * GROUPS_PER_BLOCK];
  recipient_node nodes[NODES_PER_BLOCK];
};

// Where row r of a group lies, from the start of the group's first rows.
constexpr std::size_t row_offset(std::size_t r) {
  return r < ROWS_AHEAD ? r * WALK_GROUP
                        : GROUPS_PER_BLOCK * sizeof(group_rows) + (r - ROWS_AHEAD) * WALK_GROUP;
}

// The key of `node`: RECIPIENT_KEY_SIZE bytes, the name's characters
// followed by zero bytes.
std::array<char, RECIPIENT_KEY_SIZE> node_key(const recipient_node& node);
