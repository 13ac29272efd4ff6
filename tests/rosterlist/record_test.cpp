#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "case_name.h"
#include "player_record.h"

namespace {

// A player record as the game writes it, built byte by byte rather than with
// the reader's own constants, so that a wrong offset in the reader shows.
struct player_fields {
  unsigned char sex, char_class, level;
  std::int32_t gold, bank, player_id;
  std::string name;  // stored as given, cut or zero-padded to the 33-byte field
};

void put_le32(std::string& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>(bits >> (8 * i));
  }
}

std::string record_bytes(const player_fields& f) {
  std::string bytes(1180, '\x5a');  // filler that must never show in a line
  bytes[0] = static_cast<char>(f.sex);
  bytes[1] = static_cast<char>(f.char_class);
  bytes[2] = static_cast<char>(f.level);
  put_le32(bytes, 364, f.gold);
  put_le32(bytes, 368, f.bank);
  put_le32(bytes, 1020, f.player_id);
  std::string name = f.name.substr(0, 33);
  name.resize(33, '\0');
  bytes.replace(1147, 33, name);
  return bytes;
}

const unsigned char* data(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// What printf makes of the same values with the listing's own format.
std::string printf_line(std::int64_t sequence, const player_fields& f, const char* letter_name) {
  std::string name = f.name.substr(0, 33);
  name = name.substr(0, name.find('\0'));
  char line[256];
  const int length = std::snprintf(
      line, sizeof line, "%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n", static_cast<int>(sequence),
      f.player_id, letter_name[0], f.level, letter_name + 1, name.c_str(), f.gold, f.bank);
  return std::string(line, static_cast<std::size_t>(length));
}

std::string format(std::int64_t sequence, const std::string& bytes) {
  char line[LISTING_LINE_MAX];
  const std::size_t length = format_listing_line(line, sequence, decode_player_record(data(bytes)));
  return std::string(line, length);
}

struct line_case {
  const char* title;
  std::int64_t sequence;
  player_fields fields;
  const char* letter_and_class;  // what the tables must give: sex letter, then class
};

const line_case CASES[] = {
    {"an ordinary player", 1, {1, 4, 27, 15320, 250000, 1001, "Aldric"}, "MWa"},
    {"level 200 is not negative", 2, {2, 1, 200, 0, 0, 7, "Brenna"}, "FMu"},
    {"gold and bank of -1", 3, {0, 2, 1, -1, -1, 8, "Corwin"}, "NCl"},
    {"the smallest amounts and id", 4, {3, 3, 255, INT_MIN, INT_MIN, INT_MIN, "Dagny"}, "-Th"},
    {"the largest amounts and id", 5, {255, 0, 0, INT_MAX, INT_MAX, INT_MAX, "Ember"}, "---"},
    {"a 33-byte name with no zero byte", 6, {1, 5, 9, 10, 20, 30, std::string(33, 'N')}, "M--"},
    {"an 18-character name pushes the gold column",
     7,
     {2, 255, 12, 5, 6, 31, "Eighteen Character"},
     "F--"},
    {"an empty name is padded to 16 blanks", 8, {0, 1, 3, 4, 5, 6, ""}, "NMu"},
    {"a 16-character name needs no padding", 9, {0, 1, 3, 4, 5, 6, "Sixteen Chars Ok"}, "NMu"},
    {"bytes after the zero byte are not shown",
     10,
     {0, 1, 3, 4, 5, 6, std::string("Gorm\0hidden", 11)},
     "NMu"},
    {"a sequence number past 99,999 is shown whole", 100000, {1, 2, 3, 4, 5, 6, "Hal"}, "MCl"},
    {"a sequence number of 1,234,567", 1234567, {1, 2, 3, 4, 5, 6, "Isa"}, "MCl"},
    {"a sequence number past 2^31 keeps counting", 3000000000LL, {1, 2, 3, 4, 5, 6, "Jor"}, "MCl"},
};

void PrintTo(const line_case& c, std::ostream* out) {
  *out << c.title;
}

class ListingLineTest : public testing::TestWithParam<line_case> {};

TEST_P(ListingLineTest, MatchesPrintfWithTheListingFormat) {
  const line_case& c = GetParam();
  const std::string bytes = record_bytes(c.fields);
  const std::string line = format(c.sequence, bytes);
  EXPECT_LE(line.size(), LISTING_LINE_MAX);
  if (c.sequence <= INT_MAX) {
    EXPECT_EQ(line, printf_line(c.sequence, c.fields, c.letter_and_class));
  } else {
    // printf's %d cannot hold it; the rest of the line must not change.
    const std::string tail = printf_line(1, c.fields, c.letter_and_class).substr(5);
    EXPECT_EQ(line, std::to_string(c.sequence) + tail);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingLineTest, testing::ValuesIn(CASES), case_name());

TEST(ListingLineTest, NumbersOfEveryLengthAndSign) {
  // Every number of digits each field can have, both signs, and the values
  // either side of each power of ten, against printf; every level.
  std::vector<std::int64_t> values = {0, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (std::int64_t value : {power - 1, power, power + 1, 4 * power + 2}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (std::int64_t value : values) {
    if (value < INT_MIN || value > INT_MAX) {
      continue;
    }
    const auto v = static_cast<std::int32_t>(value);
    const player_fields fields{1, 4, static_cast<unsigned char>(value & 0xff), v, v, v, "Ann"};
    // printf's %d takes the sequence number as an int.
    const std::int64_t sequence = value >= 0 ? value : -(value + 1);
    const std::string letters = "MWa";
    EXPECT_EQ(format(sequence, record_bytes(fields)),
              printf_line(sequence, fields, letters.c_str()))
        << value;
  }
}

TEST(ListingLineTest, ExactText) {
  // One line spelt out in full, independent of printf, as a reader sees it.
  EXPECT_EQ(format(1, record_bytes({1, 4, 27, 15320, 250000, 1001, "Aldric"})),
            "    1. ID:  1001 (M) [27 Wa] Aldric               15320g    250000b\n");
  EXPECT_EQ(format(123456, record_bytes({2, 3, 5, -1, -1, 99999999, "Eighteen Character"})),
            "123456. ID: 99999999 (F) [ 5 Th] Eighteen Character        -1g        -1b\n");
}

struct safe_name_case {
  const char* title;
  std::string stored;
  std::string shown;
};

const safe_name_case SAFE_NAME_CASES[] = {
    {"plain ASCII", "Aldric the Bold", "Aldric the Bold"},
    {"C0 controls, tab and newline among them", "a\x01\tb\nc\rd\x1b[2J\x1f", "a??b?c?d?[2J?"},
    {"DEL", "Del\x7f", "Del?"},
    {"a C1 control in UTF-8 is one ?",
     "a\xc2\x80"
     "b\xc2\x9b"
     "2Jc\xc2\x9f",
     "a?b?2Jc?"},
    {"single C1 bytes outside UTF-8",
     "\x9b"
     "2J\x90q\x80\x9f",
     "?2J?q??"},
    {"the bidirectional overrides and isolates",
     "\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9x", "????x"},
    {"their neighbours are kept", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0",
     "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0"},
    {"Cyrillic", "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9",
     "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9"},
    {"Arabic", "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf", "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf"},
    {"CJK", "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e",
     "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e"},
    {"an emoji", "Drake \xf0\x9f\x90\x89", "Drake \xf0\x9f\x90\x89"},
    {"a Latin-1 letter", "Ren\xe9", "Ren\xe9"},
    {"a Latin-1 letter before 0x9B",
     "Ren\xe9\x9b"
     "2J",
     "Ren\xe9?2J"},
    {"an overlong two-byte CSI", "a\xc0\x9b", "a\xc0?"},
    {"an overlong three-byte CSI", "a\xe0\x82\x9b", "a\xe0??"},
    {"a surrogate", "a\xed\xa0\x80", "a\xed\xa0?"},
    {"past U+10FFFF", "a\xf4\x90\x80\x80", "a\xf4???"},
    {"a C1 sequence cut by the field's end", std::string(32, 'x') + "\xc2",
     std::string(32, 'x') + "\xc2"},
    {"an override cut by the field's end", std::string(31, 'x') + "\xe2\x80",
     std::string(31, 'x') + "\xe2?"},
    {"33 ESC bytes", std::string(33, '\x1b'), std::string(33, '?')},
};

void PrintTo(const safe_name_case& c, std::ostream* out) {
  *out << c.title;
}

class TerminalSafeNameTest : public testing::TestWithParam<safe_name_case> {};

TEST_P(TerminalSafeNameTest, ShowsWhatATerminalCannotActOn) {
  player_record record =
      decode_player_record(data(record_bytes({1, 4, 27, 1, 2, 3, GetParam().stored})));
  make_terminal_safe(record);
  EXPECT_EQ(record.name(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalSafeNameTest, testing::ValuesIn(SAFE_NAME_CASES),
                         case_name());

TEST(TerminalSafeNameTest, AShorterNameIsPaddedMore) {
  // A two-byte C1 shown as one '?': the line is printf's for the shown name.
  const player_fields stored{1,
                             4,
                             27,
                             15320,
                             250000,
                             1001,
                             "Ab\xc2\x9b"
                             "c"};
  player_record record = decode_player_record(data(record_bytes(stored)));
  make_terminal_safe(record);
  char line[LISTING_LINE_MAX];
  const std::size_t length = format_listing_line(line, 1, record);
  EXPECT_EQ(std::string(line, length),
            "    1. ID:  1001 (M) [27 Wa] Ab?c                 15320g    250000b\n");
}

// A player file of `records` varied records whose reads fail with EIO once
// `good_bytes` bytes have been read: a disk going bad part-way.
struct failing_file {
  std::string bytes;
  std::size_t good_bytes;
  std::size_t at = 0;
};

std::FILE* open_failing(failing_file& file) {
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto& f = *static_cast<failing_file*>(cookie);
    if (f.at >= f.good_bytes && f.at < f.bytes.size()) {
      errno = EIO;
      return -1;
    }
    const std::size_t end = std::min({f.bytes.size(), f.good_bytes, f.at + size});
    std::memcpy(buffer, f.bytes.data() + f.at, end - f.at);
    const auto got = static_cast<ssize_t>(end - f.at);
    f.at = end;
    return got;
  };
  return fopencookie(&file, "rb", io);
}

std::string many_records(int count) {
  std::string bytes;
  for (int n = 0; n < count; ++n) {
    bytes += record_bytes({static_cast<unsigned char>(n % 4), static_cast<unsigned char>(n % 6),
                           static_cast<unsigned char>(n), n * 7, -n, n + 1000,
                           "Player" + std::to_string(n)});
  }
  return bytes;
}

struct both_listings {
  listing_result streamed, held;
  std::string streamed_text, held_text;
};

// The same file listed to a stream and into memory.
both_listings list_both(const std::string& bytes, std::size_t good_bytes) {
  both_listings both;
  failing_file for_stream{bytes, good_bytes};
  failing_file for_memory{bytes, good_bytes};
  std::FILE* players = open_failing(for_stream);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  both.streamed = list_players(players, out, name_display::as_stored);
  std::fclose(out);
  std::fclose(players);
  both.streamed_text.assign(text, size);
  std::free(text);
  players = open_failing(for_memory);
  held_listing listing;
  both.held = list_players(players, listing, name_display::as_stored);
  std::fclose(players);
  both.held_text.assign(listing.text != nullptr ? listing.text : "", listing.size);
  return both;
}

TEST(HeldListingTest, IsTheStreamedListing) {
  // Many reads' worth, and a short final piece.
  const std::string bytes = many_records(1000) + std::string(500, 'x');
  const both_listings both = list_both(bytes, bytes.size());
  EXPECT_EQ(both.held.outcome, listing_outcome::complete);
  EXPECT_EQ(both.streamed.outcome, listing_outcome::complete);
  EXPECT_EQ(std::count(both.held_text.begin(), both.held_text.end(), '\n'), 1000);
  EXPECT_EQ(both.held_text, both.streamed_text);
}

TEST(HeldListingTest, AReadErrorKeepsTheLinesBeforeIt) {
  const std::string bytes = many_records(1000);
  const both_listings both = list_both(bytes, 300 * PLAYER_RECORD_SIZE + 17);
  EXPECT_EQ(both.held.outcome, listing_outcome::read_error);
  EXPECT_EQ(both.held.error, EIO);
  EXPECT_EQ(both.streamed.outcome, listing_outcome::read_error);
  EXPECT_EQ(std::count(both.held_text.begin(), both.held_text.end(), '\n'), 300);
  EXPECT_EQ(both.held_text, both.streamed_text);
}

TEST(CodeTableTest, SexLetters) {
  const struct {
    unsigned char code;
    char letter;
  } rows[] = {{0, 'N'}, {1, 'M'}, {2, 'F'}, {3, '-'}, {4, '-'}, {128, '-'}, {255, '-'}};
  for (const auto& row : rows) {
    EXPECT_EQ(sex_letter(row.code), row.letter) << "code " << int{row.code};
  }
}

TEST(CodeTableTest, ClassAbbreviations) {
  const struct {
    unsigned char code;
    const char* abbreviation;
  } rows[] = {{0, "--"}, {1, "Mu"}, {2, "Cl"},   {3, "Th"},  {4, "Wa"},
              {5, "--"}, {6, "--"}, {128, "--"}, {255, "--"}};
  for (const auto& row : rows) {
    EXPECT_STREQ(class_abbrev(row.code), row.abbreviation) << "code " << int{row.code};
  }
}

TEST(DecodeTest, ReadsEveryFieldFromItsOffset) {
  const std::string bytes = record_bytes({2, 3, 200, 0x01020304, -2, 0x7f000001, "Kael"});
  const player_record record = decode_player_record(data(bytes));
  EXPECT_EQ(record.sex, 2);
  EXPECT_EQ(record.char_class, 3);
  EXPECT_EQ(record.level, 200);
  EXPECT_EQ(record.gold, 0x01020304);
  EXPECT_EQ(record.bank, -2);
  EXPECT_EQ(record.player_id, 0x7f000001);
  EXPECT_EQ(record.name(), "Kael");
}

}  // namespace
