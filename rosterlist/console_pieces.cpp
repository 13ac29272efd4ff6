#include "console_pieces.h"

std::size_t console_piece_end(const char* text, std::size_t length, std::size_t most,
                              std::size_t (*character_bytes)(unsigned char lead)) {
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
    const std::size_t next = end + character_bytes(static_cast<unsigned char>(text[end]));
    if (next > most) {
      return end;
    }
    end = next;
  }
}
