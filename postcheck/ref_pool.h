// The references to waiting messages: 8 bytes each, in a pool that grows a
// chunk at a time and never copies what it holds. A mail file holds
// millions of waiting messages, and their references are most of what the
// index costs.
#pragma once

#include <cstddef>
#include <cstdint>

// Offsets are those of records in the mail file, which are all multiples of
// its record size: a reference keeps the record's number, and the offset is
// this many times that.
inline constexpr std::int64_t OFFSET_STEP = 100;

// One waiting message, in 8 bytes.
struct message_ref {
  // The record's number: its offset is OFFSET_STEP times this. 32 bits hold
  // the records of files up to 429 GB.
  std::uint32_t record;
  // The number of the next older reference in the index's ref_pool, or
  // NO_REF.
  std::uint32_t next;
};

inline constexpr std::uint32_t NO_REF = 0;

inline std::int64_t ref_offset(const message_ref& ref) {
  return OFFSET_STEP * std::int64_t{ref.record};
}

// The references, numbered from 1 in the order they were made and kept in
// chunks of REFS_PER_CHUNK: a reference is found from its number in two
// steps, and the pool grows a chunk at a time, never by copying what it
// holds, so that its peak is what it holds. Only the table of chunks is
// copied as it grows, a pointer per chunk.
//
// 8,192 references, 64 KiB, to a chunk: its malloc is lost in the cost of
// that many messages (docs/performance.md).
inline constexpr std::size_t REFS_PER_CHUNK = 8192;

struct ref_pool {
  ref_pool() = default;
  ref_pool(const ref_pool&) = delete;
  ref_pool& operator=(const ref_pool&) = delete;
  ~ref_pool();

  // The reference numbered `number`, which is not NO_REF and was made.
  const message_ref& at(std::uint32_t number) const {
    const std::size_t place = number - 1;
    return chunks[place / REFS_PER_CHUNK][place % REFS_PER_CHUNK];
  }

  // Numbers run from 1: NO_REF is none.
  static constexpr std::uint32_t MOST_REFS = UINT32_MAX;

  // Whether every reference number has been given out.
  bool full() const { return count == MOST_REFS; }

  // Makes a reference, numbered `count` once made; false when memory has run
  // out. The pool is not full. Inline, as it is on the path of every
  // message; only a new chunk is made out of line.
  bool add(message_ref ref) {
    if (!reserve()) {
      return false;
    }
    *free_slot++ = ref;
    ++count;
    return true;
  }

  // Makes sure that the next add cannot fail; false, changing nothing, when
  // memory has run out.
  bool reserve() { return free_slot != chunk_end || grow(); }

  message_ref** chunks = nullptr;
  std::size_t chunk_count = 0;
  std::size_t chunk_room = 0;        // room in `chunks`
  message_ref* free_slot = nullptr;  // where the next reference goes
  message_ref* chunk_end = nullptr;  // the end of the newest chunk
  std::uint32_t count = 0;           // references made

 private:
  // Adds a chunk; false, changing nothing, when memory has run out.
  bool grow();
};
