// Test helper: the whole index as plain values, head first, so that a test
// can compare node order, keys and reference order in one expectation.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "recipient_index.h"

struct listed_node {
  std::string key;
  std::vector<std::int64_t> offsets;  // newest first, as the node holds them
  bool operator==(const listed_node&) const = default;
};
using index_listing = std::vector<listed_node>;

inline index_listing list_index(const recipient_index& index) {
  index_listing listing;
  for (const recipient_node* node = index.head; node != nullptr; node = node->next) {
    listed_node entry{node_key(*node).data(), {}};
    for (std::uint32_t ref = node->refs; ref != NO_REF; ref = index.refs.at(ref).next) {
      entry.offsets.push_back(ref_offset(index.refs.at(ref)));
    }
    listing.push_back(entry);
  }
  return listing;
}

// A generated name such as "p17". Built by appending: GCC 12 at -O3 warns
// (-Wrestrict, a false alarm inside libstdc++) on a short literal plus a
// temporary string.
inline std::string numbered_name(const char* prefix, long long n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

inline void PrintTo(const listed_node& node, std::ostream* out) {
  *out << '"' << node.key << "\" {";
  for (std::int64_t offset : node.offsets) {
    *out << ' ' << offset;
  }
  *out << " }";
}
