// How the Windows console writer cuts a listing into the pieces it converts
// to UTF-16 and writes one call at a time. Pure, and built everywhere, so
// that the rule is tested where the unit tests run.
#pragma once

#include <cstddef>

// The most bytes of listing converted and written at once.
inline constexpr std::size_t CONSOLE_PIECE_MOST = std::size_t{1} << 16;

// Where the first piece of `text` ends: all of it when it holds at most
// `most` bytes; otherwise just after the last line end within its first
// `most` bytes, so that a piece holds whole lines; and should no line end
// be there, at the last character boundary within them, as
// `character_bytes` (the length of the character that a lead byte starts)
// reads the text. Never 0 for a text that is not empty, as long as `most` is
// at least the longest character.
//
// A line end always ends a character: in the double-byte code pages a
// trail byte is at least 0x40, and in UTF-8 at least 0x80.
std::size_t console_piece_end(const char* text, std::size_t length, std::size_t most,
                              std::size_t (*character_bytes)(unsigned char lead));
