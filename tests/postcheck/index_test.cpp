#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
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
    {"messages to a 16-character name share the node of its first 15",
     {{NAME16, 0}, {NAME16, 100}},
     {{NAME15, {100, 0}}},
     {{NAME16, -1}, {NAME15, 0}}},
    {"a 20-character name is never found, its first 15 are",
     {{NAME20, 0}, {"Ann", 100}, {NAME20, 200}},
     {{"Ann", {100}}, {NAME20_KEY, {200, 0}}},
     {{NAME20, -1}, {NAME20_KEY, 1}}},
    {"a short name joins the node a long name made with the same key",
     {{NAME16, 0}, {NAME15, 100}},
     {{NAME15, {100, 0}}},
     {{NAME15, 0}}},
    {"a long name joins the node a short name made with the same key",
     {{NAME15, 0}, {"Ann", 100}, {NAME20.substr(0, 15) + "!", 200}, {NAME16, 300}},
     {{NAME20_KEY, {200}}, {"Ann", {100}}, {NAME15, {300, 0}}},
     {{NAME15, 2}, {NAME16, -1}, {NAME20_KEY, 0}}},
};

void PrintTo(const index_case& c, std::ostream* out) {
  *out << c.title;
}

class IndexTest : public testing::TestWithParam<index_case> {};

TEST_P(IndexTest, HoldsAndFinds) {
  const index_case& c = GetParam();
  recipient_index index;
  for (const message& m : c.messages) {
    ASSERT_EQ(index_message(index, m.name, m.offset), index_result::indexed);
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
  ASSERT_EQ(index_message(index, "Bartholomew Fairwind", 0), index_result::indexed);
  ASSERT_EQ(index_message(index, "Al", 100), index_result::indexed);
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    const auto key = node_key(*node);
    const std::size_t length = std::char_traits<char>::length(key.data());
    for (std::size_t i = length; i < RECIPIENT_KEY_SIZE; ++i) {
      EXPECT_EQ(key[i], '\0') << key.data() << " byte " << i;
    }
  }
}

TEST(IndexTest, OneNodePerKeyAndTheSameAnswers) {
  // Many messages to names of every length around the key's, long ones that
  // share their first 15 characters with each other and with short names.
  // The index must hold one node per distinct key and every message; and a
  // query must find mail exactly as when each message to a long name had a
  // node of its own: when it is, whole, the first 15 characters of some
  // waiting message's name.
  const std::string stem = "Maximilian the Unyielding";
  std::vector<std::string> names = {"Brenna", "Ann", "ann"};
  for (std::size_t length = 13; length <= stem.size(); ++length) {
    names.push_back(stem.substr(0, length));
    names.push_back(stem.substr(0, length - 1) + "!");
  }
  recipient_index index;
  std::set<std::string> keys;
  std::size_t messages = 0;
  for (int round = 0; round < 50; ++round) {
    for (std::size_t n = 0; n < names.size(); n += 1 + static_cast<std::size_t>(round) % 3) {
      ASSERT_EQ(index_message(index, names[n], static_cast<std::int64_t>(messages++) * 100),
                index_result::indexed);
      keys.insert(names[n].substr(0, RECIPIENT_KEY_MAX));
    }
  }
  const index_listing listing = list_index(index);
  std::set<std::string> listed_keys;
  std::size_t references = 0;
  for (const listed_node& node : listing) {
    listed_keys.insert(node.key);
    references += node.offsets.size();
  }
  EXPECT_EQ(listing.size(), keys.size()) << "one node per distinct key";
  EXPECT_EQ(listed_keys, keys);
  EXPECT_EQ(references, messages);

  std::set<std::string> queries = {"", "Nobody", "Ann "};
  for (const std::string& name : names) {
    for (std::size_t length = 0; length <= name.size(); ++length) {
      queries.insert(name.substr(0, length));
    }
  }
  for (const std::string& q : queries) {
    const bool has_mail = !q.empty() && q.size() <= RECIPIENT_KEY_MAX && keys.count(q) == 1;
    const recipient_node* found = find_recipient(index, q);
    EXPECT_EQ(found != nullptr, has_mail) << "query \"" << q << '"';
    if (found != nullptr) {
      EXPECT_EQ(std::string(node_key(*found).data()), q);
    }
  }
}

// Populations of names that share their first bytes, or their last, in
// every way, small and many blocks' worth, with a part-filled last block:
// numbered names after a shared prefix, names cut at 15 characters, and a
// numbered crowd among names that differ in their first letters. Between
// them they make the walk look first at every kind of positions it knows.
struct population {
  const char* title;
  std::vector<std::string> names;  // messages, in order
};

std::vector<std::string> a_few_guests() {
  std::vector<std::string> names;
  for (int n = 0; n < 300; ++n) {
    names.push_back(numbered_name("Guest", 1000 + n * 37 % 100));
  }
  return names;
}

std::vector<std::string> players_of_the_realm() {
  std::vector<std::string> names;
  for (int n = 0; n < 3000; ++n) {
    names.push_back(n % 3 == 1 ? std::to_string(n) + " of the Realm"  // cut at 15
                               : numbered_name("Player", n * 7919 % 10007));
  }
  return names;
}

std::vector<std::string> guests_among_others() {
  std::vector<std::string> names;
  std::uint32_t state = 12345;
  for (int n = 0; n < 2000; ++n) {
    char name[16];
    if (n % 3 == 0) {
      std::snprintf(name, sizeof name, "Guest%06d", n % 900);
    } else {
      // 5 to 12 letters, as random as the first letter needs.
      state = state * 1103515245u + 12345u;
      const std::size_t length = 5 + (state >> 16) % 8;
      for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        name[i] = static_cast<char>((i == 0 ? 'A' : 'a') + (state >> 16) % 26);
      }
      name[length] = '\0';
    }
    names.emplace_back(name);
  }
  return names;
}

// Numbers inside a name, in random order: the digits vary at positions that
// do not start at a multiple of four (4 to 8, or 2 to 4).
std::vector<std::string> numbered_inside(const char* format) {
  std::vector<std::string> names;
  for (int n = 0; n < 3000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, format, n * 7919 % 1000);
    names.emplace_back(name);
  }
  return names;
}

// AAAA, BBBB or CCCC, then x---y------: four first positions that vary one
// at a time but hold three values together, and two that truly vary.
std::vector<std::string> trap_names() {
  std::vector<std::string> names;
  std::uint32_t state = 777;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % bound;
  };
  for (int n = 0; n < 3000; ++n) {
    std::string name(4, static_cast<char>('A' + next(3)));
    name += static_cast<char>('a' + next(26));
    name += "---";
    name += static_cast<char>('a' + next(26));
    name += "------";
    names.push_back(name);
  }
  return names;
}

// One name with a letter or two changed, at positions that move from name
// to name: no few positions looked at first part them, so that walks go on
// past the index's first look, row by row and on plans of their own.
std::vector<std::string> moving_names() {
  std::vector<std::string> names;
  std::set<std::string> made;
  std::uint32_t state = 4242;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % bound;
  };
  while (names.size() < 8000) {
    std::string name = "Aldricthegreats";
    for (std::uint32_t change = 0, changes = 1 + next(2); change < changes; ++change) {
      name[next(15)] = static_cast<char>((next(2) != 0 ? 'A' : 'a') + next(26));
    }
    if (made.insert(name).second) {
      names.push_back(name);
    }
  }
  return names;
}

// Every 32nd name, those that the choice's sample takes once the index holds
// 4,096 keys, differs only in its first six letters; the others share those
// and differ after them.
std::vector<std::string> names_the_sample_misses() {
  std::vector<std::string> names;
  for (int n = 0; n < 4200; ++n) {
    names.push_back(n % 32 == 0 ? numbered_name("", n * 7919 % 100000) + "zzzzzzzz"
                                : numbered_name("Foiled", n * 7919 % 100000));
  }
  return names;
}

void PrintTo(const population& p, std::ostream* out) {
  *out << p.title;
}

class WalkTest : public testing::TestWithParam<population> {};

TEST_P(WalkTest, FindsWhatTheLinksHold) {
  // Each node in the list, found by following the `next` links from the
  // head, must be what a lookup of its key answers; and a name one byte away
  // from a key is found exactly when it is a key itself.
  recipient_index index;
  std::set<std::string> keys;
  for (std::size_t n = 0; n < GetParam().names.size(); ++n) {
    const std::string& name = GetParam().names[n];
    keys.insert(name.substr(0, RECIPIENT_KEY_MAX));
    ASSERT_EQ(index_message(index, name, static_cast<std::int64_t>(n) * 100),
              index_result::indexed);
  }
  std::size_t listed = 0;
  for (const recipient_node* node = index.head; node != nullptr; node = node->next, ++listed) {
    const std::string key = node_key(*node).data();
    ASSERT_EQ(find_recipient(index, key), node) << key;
    for (std::size_t at = 0; at < key.size(); ++at) {
      std::string near = key;
      near[at] = static_cast<char>(near[at] ^ 0x21);
      const recipient_node* found = find_recipient(index, near);
      ASSERT_EQ(found != nullptr, keys.count(near) == 1) << near;
      if (found != nullptr) {
        EXPECT_EQ(std::string(node_key(*found).data()), near);
      }
    }
  }
  EXPECT_EQ(listed, keys.size());
}

INSTANTIATE_TEST_SUITE_P(
    Populations, WalkTest,
    testing::Values(population{"a few guests", a_few_guests()},
                    population{"players of the realm", players_of_the_realm()},
                    population{"guests among others", guests_among_others()},
                    population{"five digits after Name", numbered_inside("Name%05d")},
                    population{"three digits inside Al..ric", numbered_inside("Al%03dric")},
                    population{"a trap for the first look", trap_names()},
                    population{"names that differ at moving positions", moving_names()},
                    population{"names the sample misses", names_the_sample_misses()}),
    case_name());

TEST(IndexTest, ManyNamesAndMessagesSpanSeveralBlocks) {
  // More names than a block of nodes holds and more messages than a chunk
  // of references, so that a fault in carving across either boundary, or
  // in a walk's step to an older block, shows as a wrong listing or a name
  // not found.
  recipient_index index;
  constexpr int NAMES = static_cast<int>(NODES_PER_BLOCK) + 1000;
  constexpr int ROUNDS = 2;
  static_assert(NAMES * ROUNDS > static_cast<int>(REFS_PER_CHUNK));
  for (int round = 0; round < ROUNDS; ++round) {
    for (int n = 0; n < NAMES; ++n) {
      ASSERT_EQ(index_message(index, numbered_name("p", n), (round * NAMES + n) * 100),
                index_result::indexed);
    }
  }
  ASSERT_NE(index.newest_block->older, nullptr);
  const index_listing listing = list_index(index);
  ASSERT_EQ(listing.size(), static_cast<std::size_t>(NAMES));
  std::vector<const recipient_node*> nodes;
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    nodes.push_back(node);
  }
  for (int n = 0; n < NAMES; ++n) {
    const auto at = static_cast<std::size_t>(NAMES - 1 - n);
    const listed_node& node = listing[at];
    ASSERT_EQ(node.key, numbered_name("p", n));
    ASSERT_EQ(node.offsets.size(), static_cast<std::size_t>(ROUNDS));
    for (int round = 0; round < ROUNDS; ++round) {
      ASSERT_EQ(node.offsets[static_cast<std::size_t>(round)],
                ((ROUNDS - 1 - round) * NAMES + n) * 100);
    }
    ASSERT_EQ(find_recipient(index, node.key), nodes[at]) << node.key;
  }
  EXPECT_EQ(find_recipient(index, numbered_name("p", NAMES)), nullptr);
}

TEST(IndexTest, AReferenceHoldsEveryRecordNumberOf32Bits) {
  // Offsets past 2^31 and 2^32 bytes, up to the last record number a
  // reference holds; one record further is refused, not cut short.
  const std::int64_t last = OFFSET_STEP * std::int64_t{UINT32_MAX};
  recipient_index index;
  for (const std::int64_t offset :
       {std::int64_t{0}, std::int64_t{2147483600}, std::int64_t{4294967300}, last}) {
    ASSERT_EQ(index_message(index, "Ann", offset), index_result::indexed);
  }
  EXPECT_EQ(index_message(index, "Ann", last + OFFSET_STEP), index_result::too_large);
  EXPECT_EQ(index_message(index, "Bob", last + OFFSET_STEP), index_result::too_large);
  EXPECT_EQ(list_index(index), (index_listing{{"Ann", {last, 4294967300, 2147483600, 0}}}));
}

TEST(IndexTest, NoReferenceNumberLeftIsTooLargeNotOutOfMemory) {
  // Every waiting message of a file of 2^32 records needs one more number
  // than 32 bits give, NO_REF aside. The pool is only told it is full: four
  // billion references would take 32 GB.
  recipient_index index;
  index.refs.count = ref_pool::MOST_REFS;
  EXPECT_EQ(index_message(index, "Ann", 0), index_result::too_large);
  EXPECT_EQ(index.head, nullptr);
}

}  // namespace
