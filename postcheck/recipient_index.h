// The in-memory index of waiting mail: for every player name with waiting
// messages, one node holding the offsets of those messages in the mail file.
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
// the walk follows that order by place rather than by loading each node's
// `next` before it can compare the next key, and it compares the keys of
// WALK_GROUP nodes at once. The `next` links still make the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "first_look.h"
#include "group_compare.h"
#include "recipient_key.h"
#include "ref_pool.h"

struct recipient_node {
  // The key, zero-padded to RECIPIENT_KEY_SIZE bytes so that two keys are
  // equal exactly when all their bytes are. It is stored with the keys of
  // the node's group, byte b at key[b * WALK_GROUP]; node_key gathers it.
  const unsigned char* key;
  std::uint32_t refs;  // the number of the newest reference; never NO_REF
  recipient_node* next;
};

// A few hundred names fill a node block; a small index then costs one block.
inline constexpr std::size_t GROUPS_PER_BLOCK = 16;
inline constexpr std::size_t NODES_PER_BLOCK = GROUPS_PER_BLOCK * WALK_GROUP;

struct node_block {
  node_block* older;  // the block carved before this one, or null
  std::size_t count;  // nodes carved so far; the rest are zero bytes, whose
                      // empty key equals no name
  // The keys, a group of WALK_GROUP nodes at a time and byte by byte:
  // keys[g][b][j] is byte b of the key of nodes[g * WALK_GROUP + j]. One
  // vector compare then tests byte b of a whole group's keys. They are kept
  // apart from the nodes' links, so that a walk reads nothing but keys.
  alignas(WALK_GROUP) unsigned char keys[GROUPS_PER_BLOCK][RECIPIENT_KEY_SIZE][WALK_GROUP];
  recipient_node nodes[NODES_PER_BLOCK];
};

// The key of `node`, gathered from its group: RECIPIENT_KEY_SIZE bytes, the
// name's characters followed by zero bytes.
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

// Names hold no zero byte: one from the command line ends before it, and one
// from a record is cut at it.

// Answers the first node whose key equals `name` as a whole, or null. An
// empty name, and a name longer than a key, are never found.
const recipient_node* find_recipient(const recipient_index& index, std::string_view name);

// What became of a message given to the index.
enum class index_result {
  indexed,        // or ignored, for an empty name
  out_of_memory,  // nothing changed
  // Nothing changed: its record's number is past what a reference holds,
  // or every reference number has been given out (a file past 429 GB).
  too_large,
};

// Records that the message at `offset`, a multiple of OFFSET_STEP, waits
// for `name`. An empty name is ignored. The message joins the node keyed by
// the name's first RECIPIENT_KEY_MAX characters, which is made when there is
// none: a longer name shares the node of its first characters, so there is
// one node per distinct key.
index_result index_message(recipient_index& index, std::string_view name, std::int64_t offset);

// index_message for the name in a record's name field, which ends at its
// first zero byte or runs on. The caller guarantees RECIPIENT_KEY_SIZE
// readable bytes at `field`; no byte past them is read, as none could make a
// difference: a name without a zero byte among them is longer than any key.
index_result index_name_field(recipient_index& index, const unsigned char* field,
                              std::int64_t offset);
