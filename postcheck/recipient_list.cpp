// The list's nodes and blocks: a node's key, and the blocks given back.
#include "recipient_list.h"

#include <cstdlib>
#include <cstring>

std::array<char, RECIPIENT_KEY_SIZE> node_key(const recipient_node& node) {
  std::array<char, RECIPIENT_KEY_SIZE> key;
  std::memcpy(key.data(), node.key, sizeof node.key);
  return key;
}

recipient_index::~recipient_index() {
  while (newest_block != nullptr) {
    node_block* older = newest_block->older;
    std::free(newest_block);
    newest_block = older;
  }
}
