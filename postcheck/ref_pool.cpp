// The reference pool's memory: a chunk more at a time, and all of it at the
// end.
#include "ref_pool.h"

#include <cstdlib>

ref_pool::~ref_pool() {
  for (std::size_t c = 0; c < chunk_count; ++c) {
    std::free(chunks[c]);
  }
  std::free(chunks);
}

bool ref_pool::grow() {
  if (chunk_count == chunk_room) {
    const std::size_t room = chunk_room > 0 ? 2 * chunk_room : 16;
    auto* grown = static_cast<message_ref**>(std::realloc(chunks, room * sizeof *chunks));
    if (grown == nullptr) {
      return false;
    }
    chunks = grown;
    chunk_room = room;
  }
  auto* chunk = static_cast<message_ref*>(std::malloc(REFS_PER_CHUNK * sizeof(message_ref)));
  if (chunk == nullptr) {
    return false;
  }
  chunks[chunk_count++] = chunk;
  free_slot = chunk;
  chunk_end = chunk + REFS_PER_CHUNK;
  return true;
}
