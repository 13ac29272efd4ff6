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
// first zero byte or runs on, of the record numbered `record`: its offset is
// OFFSET_STEP times that. The caller guarantees RECIPIENT_KEY_SIZE readable
// bytes at `field`; no byte past them is read, as none could make a
// difference: a name without a zero byte among them is longer than any key.
index_result index_name_field(recipient_index& index, const unsigned char* field,
                              std::int64_t record);
