// The in-memory index of waiting mail: for every player name with waiting
// messages, one node holding the offsets of those messages in the mail file
// (recipient_list.h). What the scan and the mail check ask of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "recipient_list.h"
#include "recipient_walk.h"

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

// The message in record number `record` for `key`, which no node holds:
// made a node for. Out of line, as it runs once per key.
index_result add_first_message(recipient_index& index, padded_key key, std::uint32_t record);

// index_message for `key`, not empty, of the record numbered `record`: its
// offset is OFFSET_STEP times that. Inline, with index_name_field: the
// scan's loop runs them for every waiting message.
ALWAYS_INLINE index_result add_message(recipient_index& index, padded_key key,
                                       std::int64_t record) {
  if (record < 0 || record > std::int64_t{UINT32_MAX} || index.refs.full()) {
    return index_result::too_large;
  }
  // Every name is filed under its key, a long one too: a node per message
  // to a long name would make every later walk pass all of them.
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

// index_message for the name in a record's name field, which ends at its
// first zero byte or runs on. The caller guarantees RECIPIENT_KEY_SIZE
// readable bytes at `field`; no byte past them is read, as none could make a
// difference: a name without a zero byte among them is longer than any key.
ALWAYS_INLINE index_result index_name_field(recipient_index& index, const unsigned char* field,
                                            std::int64_t record) {
  return field[0] == 0 ? index_result::indexed : add_message(index, key_of_field(field), record);
}
