// The in-memory index of waiting mail: for every player name with waiting
// messages, one node holding the offsets of those messages in the mail file
// (recipient_list.h). What the scan and the mail check ask of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "first_look.h"
#include "recipient_key.h"
#include "recipient_list.h"
#include "recipient_walk.h"
#include "ref_pool.h"

// What a walk may pay past its first looks, in keys confirmed in vain and
// rows looked at further, before it goes on with a plan of its own, made
// for its wanted key from the counts of every key's bytes: one for every
// KEYS_PER_PASS keys of the index, and PASSES_ALLOWED more, a margin for
// walks of a small index, where making a plan, a few hundred instructions,
// can cost more than it saves. Names of two letters, of which about one key
// in four groups passes, keep the index's plan, which serves them as well;
// names that differ from one another at moving positions, which no few
// positions looked at first part, soon take one, which starts where the
// wanted key's bytes are the rarest (docs/performance.md).
inline constexpr std::uint64_t KEYS_PER_PASS = 64;
inline constexpr std::uint64_t PASSES_ALLOWED = 64;

struct recipient_index {
  recipient_index() = default;
  recipient_index(const recipient_index&) = delete;
  recipient_index& operator=(const recipient_index&) = delete;
  ~recipient_index();

  recipient_node* head = nullptr;
  node_block* newest_block = nullptr;  // the block that holds head
  std::uint64_t keys = 0;              // nodes, one per key
  ref_pool refs;
  first_look look;
  walk_plan plan = {};  // the look's rows in order, from the first key on
  // What a walk may pay past its first looks before it makes its own plan.
  std::uint64_t most_passed = PASSES_ALLOWED;
  key_sample sample;  // room for the next choice of `look`
  key_byte_counts byte_counts = {};
};

// Names hold no zero byte: one from the command line ends before it, and one
// from a record is cut at it.

// What became of a message given to the index.
enum class index_result {
  indexed,        // or ignored, for an empty name
  out_of_memory,  // nothing changed
  // Nothing changed: its record's number is past what a reference holds,
  // or every reference number has been given out (a file past 429 GB).
  too_large,
};

// The walk from `stop` on, with a plan of its own for the wanted key. Out of
// line: only a walk that its first looks served badly takes it.
recipient_node* walk_on_own_plan(const recipient_index& index, recipient_walk::walk_stop stop,
                                 const unsigned char* key);

// The first node, in list order, whose key equals the key at `bytes`, or
// null. Inlined into the scan's loop. The walk reads the key's bytes from
// memory, aligned as a node's key, where a byte at a position known only
// when running is one load.
POSTCHECK_ALWAYS_INLINE recipient_node* walk(const recipient_index& index,
                                             const unsigned char* bytes) {
  node_block* const newest = index.newest_block;
  if (newest == nullptr) {
    return nullptr;
  }
  walk_state state{bytes, 0, index.most_passed};
  const recipient_walk::walk_stop stop =
      recipient_walk::walk_from<true>(newest, newest->rows_end, index.plan, state);
  return stop.block == nullptr ? stop.found : walk_on_own_plan(index, stop, bytes);
}

// Answers the first node whose key equals `name` as a whole, or null. An
// empty name, and a name longer than a key, are never found.
const recipient_node* find_recipient(const recipient_index& index, std::string_view name);

// The message in record number `record` for the key at `key`, which no
// node holds: made a node for. Out of line, as it runs once per key.
index_result add_first_message(recipient_index& index, const unsigned char* key,
                               std::uint32_t record);

// The message in record number `record` for the name in a record's name
// field, which ends at its first zero byte or runs on: filed under the key
// of the name's first RECIPIENT_KEY_MAX characters, in its node, which is
// made when there is none. A longer name shares the node of its first
// characters, so there is one node per distinct key. An empty name is
// ignored. The caller guarantees RECIPIENT_KEY_SIZE readable bytes at
// `field`; no byte past them is read, as none could make a difference: a
// name without a zero byte among them is longer than any key. Inline: the
// scan's loop runs it for every waiting message.
POSTCHECK_ALWAYS_INLINE index_result index_name_field(recipient_index& index,
                                                      const unsigned char* field,
                                                      std::int64_t record) {
  if (field[0] == 0) {
    return index_result::indexed;
  }
  if (record < 0 || record > std::int64_t{UINT32_MAX} || index.refs.full()) {
    return index_result::too_large;
  }
  // Every name is filed under its key, a long one too: a node per message
  // to a long name would make every later walk pass all of them.
  alignas(RECIPIENT_KEY_SIZE) unsigned char key[RECIPIENT_KEY_SIZE];
  store_key(key_of_field(field), key);
  recipient_node* node = walk(index, key);
  if (node == nullptr) {
    return add_first_message(index, key, static_cast<std::uint32_t>(record));
  }
  if (!index.refs.add({static_cast<std::uint32_t>(record), node->refs})) {
    return index_result::out_of_memory;
  }
  node->refs = index.refs.count;
  return index_result::indexed;
}

// Records that the message at `offset`, a multiple of OFFSET_STEP, waits
// for `name`: index_name_field for a field that holds the name, of the
// record numbered offset / OFFSET_STEP. An offset that is no record's is
// too large.
index_result index_message(recipient_index& index, std::string_view name, std::int64_t offset);
