// How the Windows console writer cuts a listing into the pieces it converts
// to UTF-16 and writes one call at a time. Pure, and built everywhere, so
// that the rule is tested where the unit tests run.
#pragma once

#include <cstddef>

// The most bytes of listing converted and written at once: a bound on the
// text in UTF-16 that is held for a call, about 850 lines a call. (The
// console of Windows 7 and earlier took at most 64 KB a call, from a heap
// that WriteConsole's documentation names; Windows 10's takes more.)
inline constexpr std::size_t CONSOLE_PIECE_MOST = std::size_t{1} << 16;

// Where the first piece of `text` ends: all of it when it holds at most
// `most` bytes; otherwise just after the last line end within its first
// `most` bytes, so that a piece holds whole lines; and should no line end
// be there, at the last character boundary within them, as
// `bytes_of_lead(lead)` (the length of the character that a lead byte
// starts, in the code page the text is in) reads the text. Never 0 for a
// text that is not empty, as long as `most` is at least the longest
// character.
//
// A line end always ends a character: in the double-byte code pages a
// trail byte is at least 0x40, and in UTF-8 at least 0x80.
template <class BytesOfLead>
std::size_t console_piece_end(const char* text, std::size_t length, std::size_t most,
                              BytesOfLead bytes_of_lead) {
  if (length <= most) {
    return length;
  }
  for (std::size_t end = most; end > 0; --end) {
    if (text[end - 1] == '\n') {
      return end;
    }
  }
  // A line longer than a piece: cut between characters, read from the
  // start, where the lead bytes are known to be leads.
  std::size_t end = 0;
  for (;;) {
    const std::size_t next = end + bytes_of_lead(static_cast<unsigned char>(text[end]));
    if (next > most) {
      return end;
    }
    end = next;
  }
}
