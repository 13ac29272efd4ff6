// The listing: one line for every whole record of the player file, read in
// big blocks and written a block of lines at a time, to a stream or into
// memory.
#pragma once

#include <cstddef>
#include <cstdio>

#include "terminal/names.h"

enum class listing_outcome { complete, read_error, write_error, out_of_memory };

struct listing_result {
  listing_outcome outcome;
  int error;  // errno of the failed read or write
};

// What one read of `wanted` records, which delivered `count`, says of the
// file: that more may follow (all were delivered), that the file ended
// there, or that the read failed. A short count is the end of the file only
// with the end-of-file indicator set and the error indicator not; a short
// count with neither set is no clean end either.
enum class read_end { more, end_of_file, failed };
read_end after_read(std::size_t count, std::size_t wanted, bool error, bool end_of_file);

// Writes one listing line to `out` for every whole record of `players`, from
// its current position to its end, numbered from 1. A final piece shorter
// than a record is not a record and is not listed. Stops at the first read or
// write that fails; the lines of the records read before a failed read are
// written first. Names are written as stored, or, when `names` is not null,
// as a terminal of that rule is to show them (show_on_terminal).
listing_result list_players(std::FILE* players, std::FILE* out, const terminal_rule* names);

// A listing held in memory until it is written.
struct held_listing {
  held_listing() = default;
  held_listing(const held_listing&) = delete;
  held_listing& operator=(const held_listing&) = delete;
  ~held_listing();

  char* text = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// As above, but appends the lines to `listing` instead of writing them. Ends
// with listing_outcome::out_of_memory, and ENOMEM, when the listing outgrows
// the memory to be had; the lines before stay.
listing_result list_players(std::FILE* players, held_listing& listing, const terminal_rule* names);
