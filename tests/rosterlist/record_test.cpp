#include <gtest/gtest.h>

#include "player_bytes.h"
#include "player_record.h"

namespace {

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
