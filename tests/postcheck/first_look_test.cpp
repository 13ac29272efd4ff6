// Where the walk looks first changes no answer, only the cost of a walk, so
// no other test would notice a choice gone wrong: these pin it on
// populations whose best positions are plain.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "case_name.h"
#include "recipient_index.h"

namespace {

struct population {
  const char* title;
  std::vector<std::string> names;
  look_positions expected;
};

std::vector<std::string> names_of(std::size_t count, std::string (*name)(std::size_t)) {
  std::vector<std::string> names;
  for (std::size_t n = 0; n < count; ++n) {
    names.push_back(name(n));
  }
  return names;
}

std::string letter(std::size_t n) {
  return std::string(1, static_cast<char>('a' + n % 26));
}

std::vector<population> populations() {
  return {
      // Numbered guests: only the last three digits tell 1,000 of them apart.
      {"numbered names",
       names_of(1000,
                [](std::size_t n) {
                  char name[16];
                  std::snprintf(name, sizeof name, "Guest%06zu", n);
                  return std::string(name);
                }),
       {8, 9, 10}},
      // A clan tag, then three letters that vary, each at its own pace.
      {"a shared prefix",
       names_of(1000,
                [](std::size_t n) { return "[KoS]" + letter(n) + letter(n / 8) + letter(n / 64); }),
       {5, 6, 7}},
      // AAAA, BBBB or CCCC, then x---y------: the first four positions each
      // vary, but together they hold only three values; x and y vary apart.
      {"the trap",
       names_of(1000,
                [](std::size_t n) {
                  return std::string(4, static_cast<char>('A' + n % 3)) + letter(n / 3) + "---" +
                         letter(n / 78) + "------";
                }),
       {0, 4, 8}},
  };
}

void PrintTo(const population& p, std::ostream* out) {
  *out << p.title;
}

class FirstLookTest : public testing::TestWithParam<population> {};

TEST_P(FirstLookTest, LooksFirstWhereTheFewestKeysAgree) {
  recipient_index index;
  std::int64_t offset = 0;
  for (const std::string& name : GetParam().names) {
    ASSERT_EQ(index_message(index, name, offset), index_result::indexed);
    offset += OFFSET_STEP;
  }
  EXPECT_EQ(index.positions.looked_at_first, GetParam().expected);
  // And every name is still found where it is.
  for (const std::string& name : GetParam().names) {
    ASSERT_NE(find_recipient(index, name), nullptr) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Populations, FirstLookTest, testing::ValuesIn(populations()), case_name());

TEST(FirstLookTest, AfterLookAlikesTheWalkLooksWhereTheWantedKeysBytesAreRarest) {
  // 300 numbered guests among names of other shapes: a guest's own bytes
  // are rarest at its last digits, where 30 or 10 keys share them, not in
  // Guest, which 300 share.
  recipient_index index;
  std::int64_t offset = 0;
  for (std::size_t n = 0; n < 300; ++n) {
    char guest[16];
    std::snprintf(guest, sizeof guest, "Guest%06zu", n);
    ASSERT_EQ(index_message(index, guest, offset += OFFSET_STEP), index_result::indexed);
    ASSERT_EQ(index_message(index, "Pl" + letter(n) + letter(n / 26) + letter(n / 676),
                            offset += OFFSET_STEP),
              index_result::indexed);
  }
  const look_positions expected{8, 9, 10};
  EXPECT_EQ(rarest_positions(index.positions, key_of("Guest000123")), expected);
}

}  // namespace
