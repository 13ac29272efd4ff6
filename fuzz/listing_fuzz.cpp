// Fuzz target: player record bytes to listing lines, checked against snprintf
// with the listing's exact format on fields decoded here independently; the
// terminal's form of the name; and the listing loop over the whole input,
// which must list exactly its whole records.
//
// Input: four bytes that choose the sequence number, then the player file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "player_record.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
  }
}

std::int32_t le32(const std::uint8_t* p) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) {
    bits = bits << 8 | p[i];
  }
  return static_cast<std::int32_t>(bits);
}

std::string printf_line(int sequence, const std::uint8_t* r) {
  static const char* const classes[] = {"--", "Mu", "Cl", "Th", "Wa"};
  char name[34] = {};
  std::memcpy(name, r + 1147, 33);
  const char letter = r[0] == 0 ? 'N' : r[0] == 1 ? 'M' : r[0] == 2 ? 'F' : '-';
  char line[256];
  const int length = std::snprintf(
      line, sizeof line, "%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n", sequence, le32(r + 1020),
      letter, r[2], classes[r[1] <= 4 ? r[1] : 0], name, le32(r + 364), le32(r + 368));
  return std::string(line, static_cast<std::size_t>(length));
}

// Exactly LISTING_LINE_MAX bytes on the heap: a longer line is an overflow
// that AddressSanitizer reports.
std::string formatted(std::int64_t sequence, const std::uint8_t* record) {
  const auto line = std::make_unique<char[]>(LISTING_LINE_MAX);
  const std::size_t length =
      format_listing_line(line.get(), sequence, decode_player_record(record));
  check(length <= LISTING_LINE_MAX, "line length");
  return std::string(line.get(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return 0;
  }
  const int sequence = static_cast<int>(static_cast<std::uint32_t>(le32(data)) % INT_MAX) + 1;
  const std::uint8_t* file = data + 4;
  const std::size_t file_size = size - 4;

  // One record from the input's bytes, zero-filled when the input is short.
  std::uint8_t record[PLAYER_RECORD_SIZE] = {};
  std::memcpy(record, file, file_size < sizeof record ? file_size : sizeof record);
  check(formatted(sequence, record) == printf_line(sequence, record), "line");

  // The terminal's names: never longer, and nothing left that the rule would
  // change again, so nothing a terminal would act on.
  player_record safe = decode_player_record(record);
  make_terminal_safe(safe);
  check(safe.name_length <= decode_player_record(record).name_length, "safe name length");
  player_record again = safe;
  make_terminal_safe(again);
  check(again.name() == safe.name(), "safe name is a fixed point");

  // The loop: one line per whole record, numbered from 1, nothing else.
  if (file_size > 0) {
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(file), file_size, "rb");
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    check(in != nullptr && out != nullptr, "streams");
    check(list_players(in, out, name_display::as_stored).outcome == listing_outcome::complete,
          "listing outcome");
    std::fclose(in);
    std::fclose(out);
    std::string expected;
    for (std::size_t at = 0, n = 1; at + PLAYER_RECORD_SIZE <= file_size;
         at += PLAYER_RECORD_SIZE, ++n) {
      expected += formatted(static_cast<std::int64_t>(n), file + at);
    }
    check(std::string(out_text, out_size) == expected, "listing");
    std::free(out_text);
  }
  return 0;
}
