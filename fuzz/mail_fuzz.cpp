// Fuzz target: a mail file made from arbitrary bytes, and an arbitrary query
// name, run through the real scan and index and checked against a plain
// model of what the index must hold.
//
// A few bytes can stand for thousands of records, so that one input grows
// an index past its first choices of where to look and across blocks of
// nodes and chunks of references. Input: one byte n, then n bytes of query
// name (fewer if the input ends; cut at a zero byte), then pieces to the end:
//   0, then up to 100 bytes: one record as it stands (shorter at the end of
//       the input: a last piece that is no record);
//   R (1 to 255), then a byte B and a byte L, then L bytes of pattern (L at
//       most 76): R * 32 records, each waiting but, where B's high bit is
//       set, every third. Record j of the file is named by the pattern with
//       each byte d from 1 to 15 replaced by digit d - 1 of j in base
//       2 + (B & 127) % 35 (0-9, then a-z), and each byte d from 16 to 30 by
//       0 where digit d - 16 is 0, else by 1: a position that seldom parts
//       two names. Bytes 31 mark moving positions: of the M of them, the
//       one numbered j % M holds 'A' + (j / M) % 26, the one numbered
//       j / (26 M) % M (when another) 'a' + j / (26 M M) % 26, and the
//       others 'q': names that differ from one name at a position or two
//       that move from record to record, which no few positions part.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mail_scan.h"
#include "recipient_index.h"

namespace {

constexpr std::size_t RECORD = 100;
constexpr std::size_t NAME_AT = 24;
constexpr std::size_t RECORDS_PER_REPEAT = 32;
// Enough for two blocks of nodes and several chunks of references, few
// enough that a run stays quick.
constexpr std::size_t MOST_RECORDS = 40000;

std::vector<std::uint8_t> expand(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file;
  std::size_t at = 0;
  while (at < size && file.size() / RECORD < MOST_RECORDS) {
    const std::size_t repeat = data[at++];
    if (repeat == 0) {
      const std::size_t take = size - at < RECORD ? size - at : RECORD;
      file.insert(file.end(), data + at, data + at + take);
      at += take;
      if (take < RECORD) {
        break;  // the last piece, no record: nothing may follow it
      }
      continue;
    }
    if (size - at < 2) {
      break;
    }
    const std::uint8_t kind = data[at];
    const std::size_t length = data[at + 1] % (RECORD - NAME_AT + 1);
    at += 2;
    const std::size_t pattern_size = size - at < length ? size - at : length;
    const std::uint8_t* pattern = data + at;
    at += pattern_size;
    const std::uint64_t base = 2 + (kind & 127u) % 35;
    const auto moving = static_cast<std::uint64_t>(std::count(pattern, pattern + pattern_size, 31));
    for (std::size_t times = 0; times < repeat * RECORDS_PER_REPEAT; ++times) {
      const std::uint64_t j = file.size() / RECORD;
      std::uint8_t record[RECORD] = {};
      const bool waiting = (kind & 128u) == 0 || j % 3 != 0;
      std::memset(record, waiting ? 0xff : 0, 4);
      std::uint64_t moved = 0;
      for (std::size_t i = 0; i < pattern_size; ++i) {
        std::uint8_t byte = pattern[i];
        if (byte == 31) {
          byte = static_cast<std::uint8_t>(moved == j % moving ? 'A' + j / moving % 26
                                           : moved == j / (26 * moving) % moving
                                               ? 'a' + j / (26 * moving * moving) % 26
                                               : 'q');
          ++moved;
        }
        if (byte >= 1 && byte <= 30) {
          std::uint64_t digit = j;
          for (std::uint8_t place = byte <= 15 ? 1 : 16; place < byte; ++place) {
            digit /= base;
          }
          digit %= base;
          byte =
              static_cast<std::uint8_t>(byte <= 15   ? "0123456789abcdefghijklmnopqrstuvwxyz"[digit]
                                        : digit == 0 ? '0'
                                                     : '1');
        }
        record[NAME_AT + i] = byte;
      }
      file.insert(file.end(), record, record + RECORD);
    }
  }
  return file;
}

// The index as the rules describe it, with strings and vectors: nodes newest
// first, each with its offsets newest first; lookups compare whole names.
// Keys are distinct, so a map finds the one node a key has.
struct model {
  std::vector<std::string> keys;                   // in the order made
  std::vector<std::vector<std::int64_t>> offsets;  // oldest first
  std::unordered_map<std::string, std::size_t> made;

  // The node's place in the list, head first, or -1.
  long find(std::string_view name) const {
    const auto found = made.find(std::string(name));
    return name.empty() || found == made.end() ? -1
                                               : static_cast<long>(keys.size() - 1 - found->second);
  }
};

model model_scan(const std::vector<std::uint8_t>& file) {
  model m;
  for (std::size_t at = 0; at + RECORD <= file.size(); at += RECORD) {
    const std::uint8_t* r = file.data() + at;
    if (!(r[0] == 0xff && r[1] == 0xff && r[2] == 0xff && r[3] == 0xff)) {
      continue;
    }
    std::string name(reinterpret_cast<const char*>(r + NAME_AT), RECORD - NAME_AT);
    name = name.substr(0, name.find('\0'));
    if (name.empty()) {
      continue;
    }
    // Every name is filed under its first 15 characters.
    const std::string key = name.substr(0, 15);
    const auto [place, is_new] = m.made.try_emplace(key, m.keys.size());
    if (is_new) {
      m.keys.push_back(key);
      m.offsets.emplace_back();
    }
    m.offsets[place->second].push_back(static_cast<std::int64_t>(at));
  }
  return m;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t query_size = data[0] < size - 1 ? data[0] : size - 1;
  // A name ends at its first zero byte, as one from the command line must.
  std::string query(reinterpret_cast<const char*>(data + 1), query_size);
  query = query.substr(0, query.find('\0'));
  std::vector<std::uint8_t> file = expand(data + 1 + query_size, size - 1 - query_size);

  recipient_index index;
  // fmemopen refuses an empty buffer; an empty file indexes nothing anyway.
  if (!file.empty()) {
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    check(stream != nullptr, "fmemopen");
    check(scan_mail_stream(stream, index) == scan_result::complete, "scan");
    std::fclose(stream);
  }

  const model expected = model_scan(file);
  std::vector<const recipient_node*> nodes;
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    nodes.push_back(node);
  }
  check(nodes.size() == expected.keys.size(), "node count");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::size_t made = nodes.size() - 1 - i;
    const std::string& key = expected.keys[made];
    const auto stored = node_key(*nodes[i]);
    check(std::string_view(stored.data()) == key, "key");
    for (std::size_t b = key.size(); b < RECIPIENT_KEY_SIZE; ++b) {
      check(stored[b] == '\0', "key padding");
    }
    const std::vector<std::int64_t>& offsets = expected.offsets[made];
    std::size_t k = 0;
    for (std::uint32_t ref = nodes[i]->refs; ref != NO_REF; ref = index.refs.at(ref).next, ++k) {
      check(k < offsets.size() && ref_offset(index.refs.at(ref)) == offsets[offsets.size() - 1 - k],
            "offsets");
    }
    check(k == offsets.size(), "offset count");
    // A node is found by its own key, however far the walk goes: the
    // newest ones, and a spread of the others, so that a large index stays
    // quick to check.
    if (i < 64 || i % 61 == 0) {
      check(find_recipient(index, key) == nodes[i], "a node's own key");
    }
  }

  const long expected_at = expected.find(query);
  check(find_recipient(index, query) ==
            (expected_at < 0 ? nullptr : nodes[static_cast<std::size_t>(expected_at)]),
        "find_recipient");

  // The query as a message too: at an offset that is no record's, it is
  // refused; at the next record's, it is filed under its first 15 bytes.
  const auto next = static_cast<std::int64_t>(file.size() / RECORD * RECORD);
  check(index_message(index, query, next + 1) ==
            (query.empty() ? index_result::indexed : index_result::too_large),
        "an offset that is no record's");
  check(index_message(index, query, next) == index_result::indexed, "the query as a message");
  check((find_recipient(index, query.substr(0, 15)) != nullptr) == !query.empty(),
        "the query's key after it was indexed");
  return 0;
}
