#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "case_name.h"
#include "index_listing.h"
#include "mail_scan.h"
#include "recipient_index.h"

namespace {

// One mail record as the game writes it, built byte by byte rather than with
// the reader's own constants, so that a wrong offset in the reader shows.
std::string record_bytes(std::int32_t mark, const std::string& recipient) {
  std::string bytes(100, '\0');
  const auto bits = static_cast<std::uint32_t>(mark);
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (8 * i));
  }
  bytes.replace(4, 20, "subject: hello there");  // never read by the scan
  bytes.replace(24, recipient.size(), recipient);
  return bytes;
}

std::string waiting(const std::string& recipient) {
  return record_bytes(-1, recipient);
}

index_listing scan(const std::string& file) {
  std::FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  EXPECT_EQ(std::fwrite(file.data(), 1, file.size(), stream), file.size());
  std::rewind(stream);
  recipient_index index;
  EXPECT_EQ(scan_mail_stream(stream, index), scan_result::complete);
  std::fclose(stream);
  return list_index(index);
}

struct scan_case {
  const char* title;
  std::string file;
  index_listing expected;
};

std::vector<scan_case> cases() {
  const std::string name76(76, 'x');
  return {
      {"empty file", "", {}},
      {"a short final piece is not a record",
       waiting("Ann") + waiting("Bob") + waiting("Cid").substr(0, 50),
       {{"Bob", {100}}, {"Ann", {0}}}},
      {"only a mark of exactly -1 is waiting",
       record_bytes(0, "Ann") + record_bytes(1, "Bob") + record_bytes(-2, "Cid") +
           record_bytes(0x7fffffff, "Dee") + record_bytes(255, "Eve") + waiting("Fay"),
       {{"Fay", {500}}}},
      {"passed-over records still count for offsets",
       record_bytes(0, "Ann") + record_bytes(0, "Bob") + waiting("Ann"),
       {{"Ann", {200}}}},
      {"a waiting record with an empty name adds nothing",
       waiting("") + waiting("Ann"),
       {{"Ann", {100}}}},
      {"a name that fills its field stops at the record's end",
       waiting(name76) + waiting("Bob"),
       {{"Bob", {100}}, {name76.substr(0, 15), {0}}}},
  };
}

void PrintTo(const scan_case& c, std::ostream* out) {
  *out << c.title;
}

class ScanTest : public testing::TestWithParam<scan_case> {};

TEST_P(ScanTest, IndexesWaitingMail) {
  EXPECT_EQ(scan(GetParam().file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTest, testing::ValuesIn(cases()), case_name());

TEST(ScanTest, OffsetsStayRightAcrossManyReads) {
  // Far more records than one read takes, waiting ones scattered through
  // them, and a short tail: every offset must still be 100 times the record's
  // number.
  constexpr int RECORDS = 5000;
  std::string file;
  index_listing expected;
  for (int i = 0; i < RECORDS; ++i) {
    const bool is_waiting = i % 7 == 0 || i == RECORDS - 1;
    file += record_bytes(is_waiting ? -1 : 0, numbered_name("n", i));
    if (is_waiting) {
      expected.insert(expected.begin(), {numbered_name("n", i), {std::int64_t{i} * 100}});
    }
  }
  file += waiting("tail").substr(0, 99);
  EXPECT_EQ(scan(file), expected);
}

TEST(ScanTest, RecordsPast32BitNumbersAreTooLarge) {
  // The last record that 32 bits number is indexed; the next one stops the
  // scan as too large, not as out of memory, and what came before stays.
  const std::string records = waiting("Last") + record_bytes(0, "Skipped") + waiting("Past");
  const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
  const struct {
    std::int64_t first_record;
    scan_result result;
    index_listing expected;
  } rows[] = {
      {4294967293, scan_result::complete, {{"Past", {429496729500}}, {"Last", {429496729300}}}},
      {4294967294, scan_result::too_large, {{"Last", {429496729400}}}},
      {4294967295, scan_result::too_large, {{"Last", {429496729500}}}},
      {4294967296, scan_result::too_large, {}},
  };
  for (const auto& row : rows) {
    recipient_index index;
    EXPECT_EQ(index_mail_records(index, bytes, 3, row.first_record), row.result)
        << row.first_record;
    EXPECT_EQ(list_index(index), row.expected) << row.first_record;
  }
}

TEST(ScanTest, NamesOfEveryLengthEndAtTheirZeroByte) {
  // Two messages to one name, the first with bytes after its zero byte: they
  // must make one node, keyed by the name's first 15 characters, whatever
  // follows the name. Lengths around 8 and 16 cross the word boundaries of a
  // key.
  const std::string letters =
      "Abcdefghijklmnopqrstuvwxyz0123456789Abcdefghijklmnopqrstuvwxyz0123456789Abcd";
  for (std::size_t length = 1; length <= 76; length += length < 20 ? 1 : 56) {
    const std::string name = letters.substr(0, length);
    const std::string after_end = length < 76 ? std::string(1, '\0') + "\xff-trailing" : "";
    const std::string key = name.substr(0, 15);
    const index_listing expected{{key, {100, 0}}};
    EXPECT_EQ(scan(waiting(name + after_end) + waiting(name)), expected) << "length " << length;
  }
}

}  // namespace
