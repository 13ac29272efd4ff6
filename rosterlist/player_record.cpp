#include "player_record.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

player_record decode_player_record(const unsigned char* bytes) {
  player_record record{bytes[SEX_OFFSET],
                       bytes[CLASS_OFFSET],
                       bytes[LEVEL_OFFSET],
                       decode_fixed32(bytes + GOLD_OFFSET),
                       decode_fixed32(bytes + BANK_OFFSET),
                       decode_fixed32(bytes + PLAYER_ID_OFFSET),
                       {},
                       0};
  std::memcpy(record.name_field, bytes + NAME_OFFSET, NAME_SIZE);
  // A name that fills its whole field has no terminator; it stops at the
  // record's end and never reads on into the next record.
  const void* end = std::memchr(record.name_field, 0, NAME_SIZE);
  record.name_length =
      end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - record.name_field)
                     : NAME_SIZE;
  return record;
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

// The length of the well-formed UTF-8 sequence that starts at `bytes`, as the
// Unicode Standard's table of well-formed byte sequences has them, or 0 when
// none does within `available` bytes.
std::size_t utf8_sequence_length(const unsigned char* bytes, std::size_t available) {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  unsigned char second_low = 0x80;  // the second byte's range is the lead's
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3;
    second_low = 0xA0;  // lower would be overlong
  } else if (lead == 0xED) {
    length = 3;
    second_high = 0x9F;  // higher would be a surrogate
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    length = 3;
  } else if (lead == 0xF0) {
    length = 4;
    second_low = 0x90;  // lower would be overlong
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4;
    second_high = 0x8F;  // higher would pass U+10FFFF
  } else {
    return 0;
  }
  if (length > available || bytes[1] < second_low || bytes[1] > second_high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) {
      return 0;
    }
  }
  return length;
}

// The code point of a well-formed sequence of `length` bytes.
char32_t utf8_code_point(const unsigned char* bytes, std::size_t length) {
  char32_t code_point = bytes[0] & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code_point = code_point << 6 | (bytes[i] & 0x3Fu);
  }
  return code_point;
}

bool acts_on_terminal(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

}  // namespace

void make_terminal_safe(player_record& record) {
  const auto* name = reinterpret_cast<const unsigned char*>(record.name_field);
  char shown[NAME_SIZE];
  std::size_t shown_length = 0;
  for (std::size_t at = 0; at < record.name_length;) {
    std::size_t length = utf8_sequence_length(name + at, record.name_length - at);
    // A byte of no well-formed sequence stands for itself: ASCII, a C1
    // control, or a letter of a single-byte encoding.
    const char32_t code_point = length == 0 ? name[at] : utf8_code_point(name + at, length);
    length = length == 0 ? 1 : length;
    if (acts_on_terminal(code_point)) {
      shown[shown_length++] = '?';
    } else {
      std::memcpy(shown + shown_length, name + at, length);
      shown_length += length;
    }
    at += length;
  }
  std::memcpy(record.name_field, shown, shown_length);
  record.name_length = shown_length;
}

namespace {

char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of `magnitude` so that they end just before
// `end`, and returns where they start. Only the sequence number ever needs
// more than 32 bits, and 32-bit division is the cheaper.
template <class Unsigned>
char* put_digits_before(char* end, Unsigned magnitude) {
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    end -= 2;
    std::memcpy(end, DIGIT_PAIRS + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, DIGIT_PAIRS + 2 * static_cast<std::size_t>(magnitude), 2);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  return end;
}

// printf's "%<WIDTH>d": right-aligned in at least WIDTH columns. Most values
// fit their width, and then the field is a copy of exactly WIDTH bytes from
// a scratch buffer that holds blanks in front of the digits: no length to
// work out first and no call for the copy.
template <std::size_t WIDTH>
char* put_number(char* out, std::int64_t value) {
  constexpr std::size_t SCRATCH = 24;  // INT64_MIN takes 20 characters
  static_assert(WIDTH <= SCRATCH);
  char scratch[SCRATCH];
  std::memset(scratch, ' ', sizeof scratch);
  // Unsigned, so that negating INT64_MIN is defined.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* first = magnitude <= UINT32_MAX
                    ? put_digits_before(scratch + SCRATCH, static_cast<std::uint32_t>(magnitude))
                    : put_digits_before(scratch + SCRATCH, magnitude);
  if (value < 0) {
    *--first = '-';
  }
  const auto length = static_cast<std::size_t>(scratch + SCRATCH - first);
  if (length <= WIDTH) {
    std::memcpy(out, scratch + SCRATCH - WIDTH, WIDTH);
    return out + WIDTH;
  }
  return put_text(out, std::string_view(first, length));
}

// printf's "%-16s": the name, then blanks up to 16 columns. The whole name
// field is copied at once, a constant size, and blanks laid over what follows
// a shorter name; bytes past the line's end are overwritten by what comes
// next.
char* put_name(char* out, const player_record& record) {
  constexpr std::size_t COLUMNS = 16;
  static_assert(COLUMNS <= NAME_SIZE);
  std::memcpy(out, record.name_field, NAME_SIZE);
  for (std::size_t i = record.name_length; i < COLUMNS; ++i) {
    out[i] = ' ';
  }
  return out + (record.name_length > COLUMNS ? record.name_length : COLUMNS);
}

}  // namespace

std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record) {
  char* p = out;
  p = put_number<5>(p, sequence);
  p = put_text(p, ". ID: ");
  p = put_number<5>(p, record.player_id);
  p = put_text(p, " (");
  *p++ = sex_letter(record.sex);
  p = put_text(p, ") [");
  p = put_number<2>(p, record.level);
  *p++ = ' ';
  std::memcpy(p, class_abbrev(record.char_class), CLASS_ABBREV_SIZE);
  p += CLASS_ABBREV_SIZE;
  p = put_text(p, "] ");
  p = put_name(p, record);
  *p++ = ' ';
  p = put_number<9>(p, record.gold);
  p = put_text(p, "g ");
  p = put_number<9>(p, record.bank);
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

namespace {

// The loop, once for each way of showing names, so that a listing to a pipe
// or a file pays nothing for the terminal's.
template <name_display NAMES>
listing_result list_records(std::FILE* players, std::FILE* out) {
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
    // change it. A short count with neither indicator set is not a clean end
    // either.
    const bool ended = count < RECORDS_PER_READ;
    const bool failed = ended && (std::ferror(players) != 0 || std::feof(players) == 0);
    const int read_errno = errno != 0 ? errno : EIO;  // some failures leave errno unset

    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
      player_record record = decode_player_record(read_buffer + i * PLAYER_RECORD_SIZE);
      if constexpr (NAMES == name_display::terminal_safe) {
        make_terminal_safe(record);
      }
      length += format_listing_line(line_buffer + length, ++sequence, record);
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

}  // namespace

listing_result list_players(std::FILE* players, std::FILE* out, name_display names) {
  return names == name_display::terminal_safe
             ? list_records<name_display::terminal_safe>(players, out)
             : list_records<name_display::as_stored>(players, out);
}
