#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "case_name.h"
#include "listing_line.h"
#include "player_bytes.h"

namespace {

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

TEST(ListingLineTest, ANameIsPaddedToTheColumnsItTakes) {
  // On a terminal the name takes columns, not bytes: two CJK characters are
  // six bytes in four columns, and a name of combining marks may take none.
  const player_record record =
      decode_player_record(data(record_bytes({1, 4, 27, 15320, 250000, 1001, "x"})));
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac";
  const struct {
    std::string bytes;
    std::size_t columns;
    std::string field;  // the name and the blanks after it
  } rows[] = {
      {cjk, 4, cjk + std::string(12, ' ')},
      {std::string(33, 'm'), 0, std::string(33, 'm') + std::string(16, ' ')},
      {std::string(20, 'w'), 17, std::string(20, 'w')},
  };
  for (const auto& row : rows) {
    shown_name name{};
    row.bytes.copy(name.bytes, row.bytes.size());
    name.length = row.bytes.size();
    name.columns = row.columns;
    // Exactly LISTING_LINE_MAX bytes: a longer line shows under AddressSanitizer.
    std::vector<char> line(LISTING_LINE_MAX);
    const std::size_t length = format_listing_line(line.data(), 1, record, name);
    EXPECT_EQ(std::string(line.data(), length),
              "    1. ID:  1001 (M) [27 Wa] " + row.field + "     15320g    250000b\n");
  }
}

}  // namespace
