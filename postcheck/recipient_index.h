// The in-memory index of waiting mail: for every player name with waiting
// messages, one node holding the offsets of those messages in the mail file
// (recipient_list.h). What the scan and the mail check ask of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "recipient_list.h"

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
