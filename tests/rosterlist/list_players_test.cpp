#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "list_players.h"
#include "player_bytes.h"
#include "player_record.h"

namespace {

// A player file of `records` varied records whose reads fail with EIO once
// `good_bytes` bytes have been read: a disk going bad part-way.
struct failing_file {
  std::string bytes;
  std::size_t good_bytes;
  std::size_t at = 0;
};

std::FILE* open_failing(failing_file& file) {
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto& f = *static_cast<failing_file*>(cookie);
    if (f.at >= f.good_bytes && f.at < f.bytes.size()) {
      errno = EIO;
      return -1;
    }
    const std::size_t end = std::min({f.bytes.size(), f.good_bytes, f.at + size});
    std::memcpy(buffer, f.bytes.data() + f.at, end - f.at);
    const auto got = static_cast<ssize_t>(end - f.at);
    f.at = end;
    return got;
  };
  return fopencookie(&file, "rb", io);
}

std::string many_records(int count) {
  std::string bytes;
  for (int n = 0; n < count; ++n) {
    bytes += record_bytes({static_cast<unsigned char>(n % 4), static_cast<unsigned char>(n % 6),
                           static_cast<unsigned char>(n), n * 7, -n, n + 1000,
                           "Player" + std::to_string(n)});
  }
  return bytes;
}

struct both_listings {
  listing_result streamed, held;
  std::string streamed_text, held_text;
};

// The same file listed to a stream and into memory.
both_listings list_both(const std::string& bytes, std::size_t good_bytes) {
  both_listings both;
  failing_file for_stream{bytes, good_bytes};
  failing_file for_memory{bytes, good_bytes};
  std::FILE* players = open_failing(for_stream);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  both.streamed = list_players(players, out, nullptr);
  std::fclose(out);
  std::fclose(players);
  both.streamed_text.assign(text, size);
  std::free(text);
  players = open_failing(for_memory);
  held_listing listing;
  both.held = list_players(players, listing, nullptr);
  std::fclose(players);
  both.held_text.assign(listing.text != nullptr ? listing.text : "", listing.size);
  return both;
}

TEST(HeldListingTest, IsTheStreamedListing) {
  // Many reads' worth, and a short final piece.
  const std::string bytes = many_records(1000) + std::string(500, 'x');
  const both_listings both = list_both(bytes, bytes.size());
  EXPECT_EQ(both.held.outcome, listing_outcome::complete);
  EXPECT_EQ(both.streamed.outcome, listing_outcome::complete);
  EXPECT_EQ(std::count(both.held_text.begin(), both.held_text.end(), '\n'), 1000);
  EXPECT_EQ(both.held_text, both.streamed_text);
}

TEST(HeldListingTest, AReadErrorKeepsTheLinesBeforeIt) {
  const std::string bytes = many_records(1000);
  const both_listings both = list_both(bytes, 300 * PLAYER_RECORD_SIZE + 17);
  EXPECT_EQ(both.held.outcome, listing_outcome::read_error);
  EXPECT_EQ(both.held.error, EIO);
  EXPECT_EQ(both.streamed.outcome, listing_outcome::read_error);
  EXPECT_EQ(std::count(both.held_text.begin(), both.held_text.end(), '\n'), 300);
  EXPECT_EQ(both.held_text, both.streamed_text);
}

TEST(ReadEndTest, AShortReadEndsTheFileOnlyWithTheEndOfFileIndicatorAlone) {
  const struct {
    const char* title;
    std::size_t count;
    bool error, end_of_file;
    read_end end;
  } rows[] = {
      {"all delivered", 111, false, false, read_end::more},
      {"all delivered, the end reached with them", 111, false, true, read_end::more},
      {"short at the end of the file", 5, false, true, read_end::end_of_file},
      {"nothing at the end of the file", 0, false, true, read_end::end_of_file},
      {"short with an error", 5, true, false, read_end::failed},
      {"short with an error and the end", 5, true, true, read_end::failed},
      {"short with neither indicator", 5, false, false, read_end::failed},
      {"nothing with neither indicator", 0, false, false, read_end::failed},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(after_read(row.count, 111, row.error, row.end_of_file), row.end) << row.title;
  }
}

}  // namespace
