#include "player_record.h"

#include <cerrno>
#include <charconv>
#include <cstring>

player_record decode_player_record(const unsigned char* bytes) {
  const char* name = reinterpret_cast<const char*>(bytes + NAME_OFFSET);
  // A name that fills its whole field has no terminator; it stops at the
  // record's end and never reads on into the next record.
  const void* end = std::memchr(name, 0, NAME_SIZE);
  const std::size_t length =
      end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : NAME_SIZE;
  return {bytes[SEX_OFFSET],
          bytes[CLASS_OFFSET],
          bytes[LEVEL_OFFSET],
          decode_fixed32(bytes + GOLD_OFFSET),
          decode_fixed32(bytes + BANK_OFFSET),
          decode_fixed32(bytes + PLAYER_ID_OFFSET),
          std::string_view(name, length)};
}

char sex_letter(unsigned char sex) {
  switch (sex) {
    case 0:
      return 'N';
    case 1:
      return 'M';
    case 2:
      return 'F';
    default:
      return '-';
  }
}

const char* class_abbrev(unsigned char char_class) {
  switch (char_class) {
    case 1:
      return "Mu";
    case 2:
      return "Cl";
    case 3:
      return "Th";
    case 4:
      return "Wa";
    default:
      return "--";
  }
}

namespace {

char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_padding(char* out, std::size_t length, std::size_t width) {
  if (length < width) {
    std::memset(out, ' ', width - length);
    out += width - length;
  }
  return out;
}

// printf's "%Nd": right-aligned in at least `width` columns.
char* put_number(char* out, std::int64_t value, std::size_t width) {
  char digits[20];  // the widest int64, INT64_MIN, takes 20 characters
  const std::to_chars_result converted = std::to_chars(digits, digits + sizeof digits, value);
  const std::size_t length = static_cast<std::size_t>(converted.ptr - digits);
  out = put_padding(out, length, width);
  return put_text(out, std::string_view(digits, length));
}

}  // namespace

std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record) {
  char* p = out;
  p = put_number(p, sequence, 5);
  p = put_text(p, ". ID: ");
  p = put_number(p, record.player_id, 5);
  p = put_text(p, " (");
  *p++ = sex_letter(record.sex);
  p = put_text(p, ") [");
  p = put_number(p, record.level, 2);
  *p++ = ' ';
  p = put_text(p, class_abbrev(record.char_class));
  p = put_text(p, "] ");
  // "%-16s": the name, then blanks up to 16 columns.
  p = put_text(p, record.name);
  p = put_padding(p, record.name.size(), 16);
  *p++ = ' ';
  p = put_number(p, record.gold, 9);
  p = put_text(p, "g ");
  p = put_number(p, record.bank, 9);
  p = put_text(p, "b\n");
  return static_cast<std::size_t>(p - out);
}

namespace {
// Big reads keep the syscall count low; a whole number of records per read
// means a record never straddles two reads.
constexpr std::size_t RECORDS_PER_READ = 111;
unsigned char read_buffer[RECORDS_PER_READ * PLAYER_RECORD_SIZE];
char line_buffer[RECORDS_PER_READ * LISTING_LINE_MAX];
}  // namespace

listing_result list_players(std::FILE* players, std::FILE* out) {
  // Reads go straight into read_buffer; a stdio buffer in between would only
  // add a copy.
  std::setvbuf(players, nullptr, _IONBF, 0);
  std::int64_t sequence = 0;
  for (;;) {
    // fread counts whole records only, so a short piece at the end of the
    // file is dropped here, exactly as the end-of-file rule wants: such a
    // piece is never listed.
    errno = 0;
    const std::size_t count = std::fread(read_buffer, PLAYER_RECORD_SIZE, RECORDS_PER_READ, players);
    // A short count is the end of the file or a read error. Keep the two
    // apart, and hold on to the read's errno before the write below can
    // change it. A short count with neither indicator set is not a clean end
    // either.
    const bool ended = count < RECORDS_PER_READ;
    const bool failed = ended && (std::ferror(players) != 0 || std::feof(players) == 0);
    const int read_errno = errno != 0 ? errno : EIO;  // some failures leave errno unset

    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
      length += format_listing_line(line_buffer + length, ++sequence,
                                    decode_player_record(read_buffer + i * PLAYER_RECORD_SIZE));
    }
    if (length > 0 && std::fwrite(line_buffer, 1, length, out) != length) {
      return {listing_outcome::write_error, errno};
    }
    if (failed) {
      return {listing_outcome::read_error, read_errno};
    }
    if (ended) {
      return {listing_outcome::complete, 0};
    }
  }
}
