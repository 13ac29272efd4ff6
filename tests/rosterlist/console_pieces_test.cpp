#include "terminal/console_pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t double_byte(unsigned char lead) {
  return lead >= 0x81 && lead <= 0x9F ? 2 : 1;  // code page 932's first lead range
}

std::size_t utf8(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

TEST(ConsolePiecesTest, EndsAtTheLastLineEndOrBetweenCharacters) {
  const struct {
    const char* title;
    std::string text;
    std::size_t most;
    std::size_t (*character_bytes)(unsigned char);
    std::size_t end;
  } rows[] = {
      {"a text that fits is one piece", "ab\ncd", 5, double_byte, 5},
      {"the last line end, not the first", "a\nb\nc\nde", 7, double_byte, 6},
      {"a line end as the last byte that fits", "abc\nde", 4, double_byte, 4},
      {"a line end just past what fits is not taken", "abcd\ne", 4, double_byte, 4},
      {"no line end: a lead byte is not cut from its trail", "ab\x93\xfa", 3, double_byte, 2},
      {"no line end: whole double-byte characters", "\x93\xfa\x93\xfa\x93\xfa", 5, double_byte, 4},
      {"no line end: a UTF-8 character is not cut", "a\xe6\x97\xa5", 3, utf8, 1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(console_piece_end(row.text.data(), row.text.size(), row.most, row.character_bytes),
              row.end)
        << row.title;
  }
}

TEST(ConsolePiecesTest, ALongListingIsCutIntoWholeLinesOfAtMostAPiece) {
  // Several pieces' worth of lines of different lengths, with double-byte
  // characters, so that no line end falls on a piece's last byte by chance.
  std::string listing;
  for (int i = 0; listing.size() < 5 * CONSOLE_PIECE_MOST; ++i) {
    listing += std::string(static_cast<std::size_t>(40 + i % 37), 'x') + "\x93\xfa\x96{\n";
  }
  std::string joined;
  std::size_t pieces = 0;
  for (std::size_t at = 0; at < listing.size(); ++pieces) {
    const std::size_t end = at + console_piece_end(listing.data() + at, listing.size() - at,
                                                   CONSOLE_PIECE_MOST, double_byte);
    ASSERT_GT(end, at);
    EXPECT_LE(end - at, CONSOLE_PIECE_MOST);
    EXPECT_EQ(listing[end - 1], '\n');
    if (end < listing.size()) {
      // Ending at the last line end: the next line would not have fitted.
      const std::size_t next_line = listing.find('\n', end) + 1;
      EXPECT_GT(next_line - at, CONSOLE_PIECE_MOST);
    }
    joined.append(listing, at, end - at);
    at = end;
  }
  EXPECT_EQ(joined, listing);
  EXPECT_EQ(pieces, 6u);
}

}  // namespace
