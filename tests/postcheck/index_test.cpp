#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "case_name.h"
#include "index_listing.h"
#include "recipient_index.h"

namespace {

struct message {
  std::string name;
  std::int64_t offset;
};

struct query {
  std::string name;
  int node;  // position in the list, head first; -1: not found
};

struct index_case {
  const char* title;
  std::vector<message> messages;
  index_listing expected;
  std::vector<query> queries;
};

const std::string NAME15 = "Quintessentiall";       // 15 characters
const std::string NAME16 = NAME15 + "y";            // 16
const std::string NAME20 = "Bartholomew Fairwind";  // 20
const std::string NAME20_KEY = NAME20.substr(0, 15);

const index_case CASES[] = {
    {"references run newest first", {{"Ann", 0}, {"Ann", 300}}, {{"Ann", {300, 0}}}, {{"Ann", 0}}},
    {"nodes run from the name met last",
     {{"Bob", 0}, {"Ann", 100}},
     {{"Ann", {100}}, {"Bob", {0}}},
     {{"Ann", 0}, {"Bob", 1}, {"Cid", -1}}},
    {"case and blanks are part of the name",
     {{"Ann", 0}, {"ann", 100}},
     {{"ann", {100}}, {"Ann", {0}}},
     {{"Ann", 1}, {"ann", 0}, {"ANN", -1}, {"Ann ", -1}, {" Ann", -1}, {"An", -1}}},
    {"an empty name is never indexed nor found",
     {{"", 0}, {"Ann", 100}, {"", 200}},
     {{"Ann", {100}}},
     {{"", -1}}},
    {"a 15-character name is kept whole",
     {{NAME15, 0}, {NAME15, 100}},
     {{NAME15, {100, 0}}},
     {{NAME15, 0}, {NAME15.substr(0, 14), -1}}},
    {"every message to a 16-character name gets a node of its own",
     {{NAME16, 0}, {NAME16, 100}},
     {{NAME15, {100}}, {NAME15, {0}}},
     {{NAME16, -1}, {NAME15, 0}}},
    {"a 20-character name is never found, its first 15 find the newest node",
     {{NAME20, 0}, {"Ann", 100}, {NAME20, 200}},
     {{NAME20_KEY, {200}}, {"Ann", {100}}, {NAME20_KEY, {0}}},
     {{NAME20, -1}, {NAME20_KEY, 0}}},
    {"a short name joins the node a long name made with the same key",
     {{NAME16, 0}, {NAME15, 100}},
     {{NAME15, {100, 0}}},
     {{NAME15, 0}}},
};

void PrintTo(const index_case& c, std::ostream* out) {
  *out << c.title;
}

class IndexTest : public testing::TestWithParam<index_case> {};

TEST_P(IndexTest, HoldsAndFinds) {
  const index_case& c = GetParam();
  recipient_index index;
  for (const message& m : c.messages) {
    ASSERT_TRUE(index_message(index, m.name, m.offset));
  }
  const index_listing listing = list_index(index);
  EXPECT_EQ(listing, c.expected);

  std::vector<const recipient_node*> nodes;
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    nodes.push_back(node);
  }
  for (const query& q : c.queries) {
    const recipient_node* expected =
        q.node < 0 ? nullptr : nodes.at(static_cast<std::size_t>(q.node));
    EXPECT_EQ(find_recipient(index, q.name), expected) << "query \"" << q.name << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexTest, testing::ValuesIn(CASES), case_name());

TEST(IndexTest, KeysAreZeroPaddedToTheirFullSize) {
  // Lookups compare all 16 bytes, so a stale byte after the terminator would
  // make an equal name look different.
  recipient_index index;
  ASSERT_TRUE(index_message(index, "Bartholomew Fairwind", 0));
  ASSERT_TRUE(index_message(index, "Al", 100));
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    const std::size_t length = std::char_traits<char>::length(node->name);
    for (std::size_t i = length; i < RECIPIENT_KEY_SIZE; ++i) {
      EXPECT_EQ(node->name[i], '\0') << node->name << " byte " << i;
    }
  }
}

TEST(IndexTest, ManyNamesAndMessagesSpanSeveralBlocks) {
  // Enough nodes and references to fill more than one block of each, so a
  // fault in carving across block boundaries shows up as a wrong listing.
  recipient_index index;
  constexpr int NAMES = 1000;
  constexpr int ROUNDS = 10;
  for (int round = 0; round < ROUNDS; ++round) {
    for (int n = 0; n < NAMES; ++n) {
      ASSERT_TRUE(index_message(index, "p" + std::to_string(n), (round * NAMES + n) * 100));
    }
  }
  const index_listing listing = list_index(index);
  ASSERT_EQ(listing.size(), static_cast<std::size_t>(NAMES));
  for (int n = 0; n < NAMES; ++n) {
    const listed_node& node = listing[static_cast<std::size_t>(NAMES - 1 - n)];
    ASSERT_EQ(node.key, "p" + std::to_string(n));
    ASSERT_EQ(node.offsets.size(), static_cast<std::size_t>(ROUNDS));
    for (int round = 0; round < ROUNDS; ++round) {
      ASSERT_EQ(node.offsets[static_cast<std::size_t>(round)],
                ((ROUNDS - 1 - round) * NAMES + n) * 100);
    }
  }
}

}  // namespace
