// The listing line of one player record: the line that printf makes with
//   "%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n"
// from the line's number, player_id, sex_letter, level, class_abbrev, name,
// gold and bank, made without printf, as a listing has many of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player_record.h"
#include "terminal/names.h"

// The name is padded to this many columns; a longer name is written whole.
inline constexpr std::size_t NAME_COLUMNS = 16;

// The longest line format_listing_line can make: every number at its widest,
// and a name of NAME_SIZE bytes that a terminal shows in no columns at all,
// with NAME_COLUMNS blanks after it. Piece by piece: the sequence number (an
// int64), ". ID: ", player_id, " (", the sex letter, ") [", level, " ", the
// class, "] ", the name and its blanks, " ", gold, "g ", bank, "b\n".
inline constexpr std::size_t LISTING_LINE_MAX = 20 + 6 + 11 + 2 + 1 + 3 + 3 + 1 +
                                                CLASS_ABBREV_SIZE + 2 + NAME_SIZE + NAME_COLUMNS +
                                                1 + 11 + 2 + 11 + 2;

// Writes the listing line of `record`, numbered `sequence`, to `out`, which
// has room for LISTING_LINE_MAX bytes, and returns its length. Bytes of `out`
// past the line may be overwritten too, within those LISTING_LINE_MAX. Widths
// are minimums, and a wider value is written whole. The name is written as
// stored and padded by bytes, as printf pads it.
std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record);

// The same, with the name as a terminal shows it, padded to the columns its
// characters take there.
std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record,
                                const shown_name& name);
