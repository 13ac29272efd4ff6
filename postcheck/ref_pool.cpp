#include "ref_pool.h"

#include <cstdlib>

ref_pool::~ref_pool() {
  for (std::size_t c = 0; c < chunk_count; ++c) {
    std::free(chunks[c]);
  }
  std::free(chunks);
}

std::uint32_t ref_pool::add(message_ref ref) {
  if (full()) {
    return NO_REF;
  }
  if (count == chunk_count * REFS_PER_CHUNK) {
    if (chunk_count == chunk_room) {
      const std::size_t room = chunk_room > 0 ? 2 * chunk_room : 16;
      auto* grown = static_cast<message_ref**>(std::realloc(chunks, room * sizeof *chunks));
      if (grown == nullptr) {
        return NO_REF;
      }
      chunks = grown;
      chunk_room = room;
    }
    auto* chunk = static_cast<message_ref*>(std::malloc(REFS_PER_CHUNK * sizeof(message_ref)));
    if (chunk == nullptr) {
      return NO_REF;
    }
    chunks[chunk_count++] = chunk;
  }
  chunks[count / REFS_PER_CHUNK][count % REFS_PER_CHUNK] = ref;
  return ++count;
}
