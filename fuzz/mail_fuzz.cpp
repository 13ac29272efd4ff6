// Fuzz target: arbitrary bytes as a mail file plus an arbitrary query name,
// run through the real scan and index, and checked against a plain model of
// what the index must hold.
//
// Input: one byte n, then n bytes of query name (fewer if the input ends; cut
// at a zero byte), then the mail file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mail_scan.h"
#include "recipient_index.h"

namespace {

// The index as the rules describe it, with strings and vectors: nodes newest
// first, each with its offsets newest first; lookups compare whole names.
struct model_node {
  std::string key;
  std::vector<std::int64_t> offsets;
};

long model_find(const std::vector<model_node>& nodes, std::string_view name) {
  if (name.empty()) {
    return -1;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key == name) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

std::vector<model_node> model_scan(const std::uint8_t* file, std::size_t size) {
  std::vector<model_node> nodes;
  for (std::size_t at = 0; at + 100 <= size; at += 100) {
    const std::uint8_t* r = file + at;
    if (!(r[0] == 0xff && r[1] == 0xff && r[2] == 0xff && r[3] == 0xff)) {
      continue;
    }
    std::string name(reinterpret_cast<const char*>(r + 24), 76);
    name = name.substr(0, name.find('\0'));
    if (name.empty()) {
      continue;
    }
    // Every name is filed under its first 15 characters.
    const std::string key = name.substr(0, 15);
    const long found = model_find(nodes, key);
    if (found < 0) {
      nodes.insert(nodes.begin(), {key, {}});
    }
    auto& offsets = nodes[found < 0 ? 0 : static_cast<std::size_t>(found)].offsets;
    offsets.insert(offsets.begin(), static_cast<std::int64_t>(at));
  }
  return nodes;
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
  const std::uint8_t* file = data + 1 + query_size;
  const std::size_t file_size = size - 1 - query_size;

  recipient_index index;
  // fmemopen refuses an empty buffer; an empty file indexes nothing anyway.
  if (file_size > 0) {
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(file), file_size, "rb");
    check(stream != nullptr, "fmemopen");
    check(scan_mail_stream(stream, index) == scan_result::complete, "scan");
    std::fclose(stream);
  }

  const std::vector<model_node> expected = model_scan(file, file_size);
  std::vector<const recipient_node*> nodes;
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    nodes.push_back(node);
  }
  check(nodes.size() == expected.size(), "node count");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto key = node_key(*nodes[i]);
    check(std::string_view(key.data()) == expected[i].key, "key");
    for (std::size_t b = expected[i].key.size(); b < RECIPIENT_KEY_SIZE; ++b) {
      check(key[b] == '\0', "key padding");
    }
    std::size_t k = 0;
    for (std::uint32_t ref = nodes[i]->refs; ref != NO_REF; ref = index.refs.at(ref).next, ++k) {
      check(k < expected[i].offsets.size() &&
                ref_offset(index.refs.at(ref)) == expected[i].offsets[k],
            "offsets");
    }
    check(k == expected[i].offsets.size(), "offset count");
  }

  const recipient_node* found = find_recipient(index, query);
  const long expected_at = model_find(expected, query);
  check(found == (expected_at < 0 ? nullptr : nodes[static_cast<std::size_t>(expected_at)]),
        "find_recipient");
  return 0;
}
