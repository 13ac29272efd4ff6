// Where the walk looks first changes no answer, only the cost of a walk, so
// no other test would notice a choice gone wrong: these pin it on
// populations whose best positions are plain, and check that the rows the
// walk reads hold what the choice says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "index_listing.h"
#include "recipient_index.h"

namespace {

struct population {
  const char* title;
  std::vector<std::string> names;
  std::set<std::size_t> first_three;     // where the walk must look first; empty: anywhere
  std::size_t fewest_looked_at;          // at least this many positions
  std::size_t most_looked_at;            // and at most this many
  std::set<std::size_t> at_most_one_of;  // positions that vary together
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

// The 15 bits of n as letters: `zero` for a 0 bit, `one` for a 1.
std::string bits_as(std::size_t n, char zero, char one) {
  std::string name;
  for (int bit = 14; bit >= 0; --bit) {
    name += (n >> bit & 1u) != 0 ? one : zero;
  }
  return name;
}

std::vector<population> populations() {
  return {
      // Numbered guests: only the last three digits tell 1,000 of them apart,
      // and those tell every one: three positions do.
      {"numbered names",
       names_of(1000,
                [](std::size_t n) {
                  char name[16];
                  std::snprintf(name, sizeof name, "Guest%06zu", n);
                  return std::string(name);
                }),
       {8, 9, 10},
       3,
       3,
       {}},
      // A clan tag, then three letters that vary, each at its own pace.
      {"a shared prefix",
       names_of(1000,
                [](std::size_t n) { return "[KoS]" + letter(n) + letter(n / 8) + letter(n / 64); }),
       {5, 6, 7},
       3,
       3,
       {}},
      // AAAA, BBBB or CCCC, then x---y------: the first four positions each
      // vary, but together they hold only three values; x and y vary apart.
      {"the first four positions vary together",
       names_of(1000,
                [](std::size_t n) {
                  return std::string(4, static_cast<char>('A' + n % 3)) + letter(n / 3) + "---" +
                         letter(n / 78) + "------";
                }),
       {0, 4, 8},
       3,
       3,
       {}},
      // Two letters, a bit of the name's number at each position: a byte
      // tells one bit, and three positions would let one key in eight pass.
      {"names of two letters",
       names_of(4000, [](std::size_t n) { return bits_as(n * 7919 % 32768, 'I', 'l'); }),
       {},
       5,
       MOST_LOOKED_AT,
       {}},
      // The same with its first three letters alike, which three positions
      // looked at alone would take for three bits: they tell one.
      {"the first three letters alike",
       names_of(4000,
                [](std::size_t n) {
                  std::string name = bits_as(n * 7919 % 32768, 'I', 'l');
                  name[1] = name[2] = name[0];
                  return name;
                }),
       {},
       5,
       MOST_LOOKED_AT,
       {0, 1, 2}},
      // A few names: a walk of one group, where looking further costs more
      // than the keys it would keep out.
      {"a small index of two letters",
       names_of(12, [](std::size_t n) { return bits_as(n * 7919 % 32768, 'x', 'y'); }),
       {},
       3,
       3,
       {}},
  };
}

void PrintTo(const population& p, std::ostream* out) {
  *out << p.title;
}

class FirstLookTest : public testing::TestWithParam<population> {};

TEST_P(FirstLookTest, LooksWhereTheFewestKeysAgreeAsOftenAsPays) {
  const population& p = GetParam();
  recipient_index index;
  std::int64_t offset = 0;
  for (const std::string& name : p.names) {
    ASSERT_EQ(index_message(index, name, offset), index_result::indexed);
    offset += OFFSET_STEP;
  }
  const first_look& look = index.look;
  EXPECT_GE(look.looked_at, p.fewest_looked_at);
  EXPECT_LE(look.looked_at, p.most_looked_at);
  // The order is every position once, the last, zero in every key, last.
  std::vector<std::size_t> order(look.order, look.order + RECIPIENT_KEY_SIZE);
  EXPECT_EQ(order.back(), RECIPIENT_KEY_MAX);
  std::sort(order.begin(), order.end());
  for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
    EXPECT_EQ(order[b], b);
  }
  if (!p.first_three.empty()) {
    EXPECT_EQ(std::set<std::size_t>(look.order, look.order + 3), p.first_three);
  }
  std::size_t together = 0;
  for (std::size_t r = 0; r < look.looked_at; ++r) {
    together += p.at_most_one_of.count(look.order[r]);
  }
  EXPECT_LE(together, 1u);
  // And every name is still found where it is.
  for (const std::string& name : p.names) {
    ASSERT_NE(find_recipient(index, name), nullptr) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Populations, FirstLookTest, testing::ValuesIn(populations()), case_name());

TEST(FirstLookTest, RowsHoldEveryKeyInTheLatestOrder) {
  // The walk reads rows, not keys: after every choice, and across blocks,
  // row r of a group, each of them, holds byte order[r] of each carved
  // node's key, and a lane not yet carved holds a byte that no look matches
  // by chance.
  recipient_index index;
  const std::size_t names = NODES_PER_BLOCK + NODES_PER_BLOCK / 2 + 5;
  for (std::size_t n = 0; n < names; ++n) {
    ASSERT_EQ(index_message(index,
                            numbered_name(n % 2 != 0 ? "Guest" : "Al",
                                          static_cast<long long>(n * 7919 % 100003)),
                            static_cast<std::int64_t>(n) * OFFSET_STEP),
              index_result::indexed);
  }
  std::size_t blocks = 0;
  for (const node_block* block = index.newest_block; block != nullptr; block = block->older) {
    ++blocks;
    ASSERT_EQ(block->rows_end, (block->count + WALK_GROUP - 1) / WALK_GROUP * sizeof(group_rows));
    for (std::size_t n = 0; n < block->rows_end / sizeof(group_rows) * WALK_GROUP; ++n) {
      for (std::size_t r = 0; r < RECIPIENT_KEY_SIZE; ++r) {
        const unsigned char expected =
            n < block->count ? block->nodes[n].key[index.look.order[r]] : UNCARVED;
        ASSERT_EQ((&block->rows[n / WALK_GROUP][0][n % WALK_GROUP])[row_offset(r)], expected)
            << "node " << n << " row " << r;
      }
    }
  }
  EXPECT_EQ(blocks, 2u);
}

TEST(FirstLookTest, ASampleUnlikeTheKeysDoesNotMislead) {
  // The sample holds only the look-alikes of one key in 32, which differ
  // in their first six letters; the other keys share those and differ
  // after them. The counts of every key's bytes say so, and the choice
  // looks where the keys differ; from the sample alone it would look
  // among the first six.
  constexpr std::size_t KEYS = 32 * SAMPLED_KEYS;
  key_sample sample{};
  key_byte_counts counts{};
  std::uint32_t state = 99;
  const auto letter = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<char>('a' + (state >> 16) % 26);
  };
  for (std::size_t n = 0; n < KEYS; ++n) {
    std::string name = n % 32 == 0 ? "" : "Foiled";
    for (std::size_t i = 0; i < 6; ++i) {
      name += letter();
    }
    name.resize(RECIPIENT_KEY_MAX, 'z');
    for (std::size_t b = 0; b < RECIPIENT_KEY_MAX; ++b) {
      ++counts[b][static_cast<unsigned char>(name[b])];
    }
    if (n % 32 == 0) {
      std::memcpy(sample.keys[n / 32], name.data(), RECIPIENT_KEY_MAX);
    }
  }
  const first_look look = choose_first_look(sample, SAMPLED_KEYS, counts, KEYS);
  for (std::size_t r = 0; r < look.looked_at; ++r) {
    EXPECT_GE(look.order[r], 6u) << "position " << r;
  }
  const key_byte_counts none{};
  EXPECT_LT(choose_first_look(sample, SAMPLED_KEYS, none, KEYS).order[0], 6u);
}

TEST(FirstLookTest, FewerThanTwoSampledKeysKeepTheFirstPositions) {
  key_sample sample{};
  const key_byte_counts counts{};
  for (const std::size_t taken : {0, 1}) {
    const first_look look = choose_first_look(sample, taken, counts, taken);
    EXPECT_EQ(look.looked_at, FEWEST_LOOKED_AT);
    for (std::size_t b = 0; b < RECIPIENT_KEY_SIZE; ++b) {
      EXPECT_EQ(look.order[b], b);
    }
  }
}

}  // namespace
