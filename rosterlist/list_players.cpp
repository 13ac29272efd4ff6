#include "list_players.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing_line.h"

namespace {
// A whole number of records per read, so that a record never straddles two
// reads, near 128 KiB: smaller reads cost more in system calls, larger ones
// gain nothing (docs/performance.md). The buffers are in static storage, not
// on the stack, which a small limit must not make fail, nor from malloc,
// which could: a listing needs no memory at all.
constexpr std::size_t RECORDS_PER_READ = 111;
unsigned char read_buffer[RECORDS_PER_READ * PLAYER_RECORD_SIZE];
char line_buffer[RECORDS_PER_READ * LISTING_LINE_MAX];
// A listing held in memory starts with room for about 850 lines, and
// doubles, which keeps the copies of a growing listing to a few per byte.
constexpr std::size_t FIRST_HELD_ROOM = std::size_t{1} << 16;

// Where the lines go: a stream, or memory.
struct stream_sink {
  std::FILE* out;
  static constexpr listing_outcome FAILURE = listing_outcome::write_error;
  bool put(const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, out) == length;
  }
};

struct memory_sink {
  held_listing& listing;
  static constexpr listing_outcome FAILURE = listing_outcome::out_of_memory;
  bool put(const char* text, std::size_t length) {
    if (listing.capacity - listing.size < length) {
      std::size_t capacity = listing.capacity > 0 ? listing.capacity : FIRST_HELD_ROOM;
      while (capacity - listing.size < length) {
        capacity *= 2;
      }
      auto* grown = static_cast<char*>(std::realloc(listing.text, capacity));
      if (grown == nullptr) {
        errno = ENOMEM;
        return false;
      }
      listing.text = grown;
      listing.capacity = capacity;
    }
    std::memcpy(listing.text + listing.size, text, length);
    listing.size += length;
    return true;
  }
};

// The loop, once for each way of showing names, so that a listing to a pipe
// or a file pays nothing for the terminal's.
template <bool ON_TERMINAL, class Sink>
listing_result list_records(std::FILE* players, Sink sink, const terminal_rule* rule) {
  // Reads go straight into read_buffer; a stdio buffer in between would only
  // add a copy.
  std::setvbuf(players, nullptr, _IONBF, 0);
  std::int64_t sequence = 0;
  for (;;) {
    // fread counts whole records only, so a short piece at the end of the
    // file is dropped here, exactly as the end-of-file rule wants: such a
    // piece is never listed.
    errno = 0;
    const std::size_t count =
        std::fread(read_buffer, PLAYER_RECORD_SIZE, RECORDS_PER_READ, players);
    // A short count is the end of the file or a read error. Keep the two
    // apart, and hold on to the read's errno before the write below can
    // change it.
    const read_end end =
        after_read(count, RECORDS_PER_READ, std::ferror(players) != 0, std::feof(players) != 0);
    const int read_errno = errno != 0 ? errno : EIO;  // some failures leave errno unset

    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const player_record record = decode_player_record(read_buffer + i * PLAYER_RECORD_SIZE);
      if constexpr (ON_TERMINAL) {
        length += format_listing_line(line_buffer + length, ++sequence, record,
                                      show_on_terminal(record, *rule));
      } else {
        length += format_listing_line(line_buffer + length, ++sequence, record);
      }
    }
    if (length > 0 && !sink.put(line_buffer, length)) {
      return {Sink::FAILURE, errno};
    }
    if (end == read_end::failed) {
      return {listing_outcome::read_error, read_errno};
    }
    if (end == read_end::end_of_file) {
      return {listing_outcome::complete, 0};
    }
  }
}

template <class Sink>
listing_result list_with(std::FILE* players, Sink sink, const terminal_rule* names) {
  return names != nullptr ? list_records<true>(players, sink, names)
                          : list_records<false>(players, sink, names);
}

}  // namespace

read_end after_read(std::size_t count, std::size_t wanted, bool error, bool end_of_file) {
  if (count == wanted) {
    return read_end::more;
  }
  return error || !end_of_file ? read_end::failed : read_end::end_of_file;
}

listing_result list_players(std::FILE* players, std::FILE* out, const terminal_rule* names) {
  return list_with(players, stream_sink{out}, names);
}

held_listing::~held_listing() {
  std::free(text);
}

listing_result list_players(std::FILE* players, held_listing& listing, const terminal_rule* names) {
  return list_with(players, memory_sink{listing}, names);
}
