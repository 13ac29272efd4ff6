#include "player_record.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Where the name ends: at the first zero byte of its field, or with the
// field, as a name that fills it has no terminator and stops at the record's
// end. Many bytes at a time (sixteen with SSE2, eight elsewhere), and without
// a branch on the name's length, which varies from one record to the next.
std::size_t name_length(const unsigned char* field) {
  static_assert(NAME_SIZE == 33, "two blocks of sixteen bytes and one more");
  // Bit i set when byte i of the field is zero.
  std::uint64_t zeros = field[32] == 0 ? std::uint64_t{1} << 32 : 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * half));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    zeros |= std::uint64_t{found} << (16 * half);
  }
#else
  constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;
  for (std::size_t w = 0; w < 4; ++w) {
    std::uint64_t word;
    std::memcpy(&word, field + w * sizeof word, sizeof word);
    // 0x80 in each zero byte, nothing elsewhere: exact, as no carry leaves a
    // byte.
    const std::uint64_t flags =
        ~(((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & ~LOW_SEVEN_BITS;
    // Each byte's flag to its own bit of the top byte; no two products meet.
    auto bits = static_cast<std::uint32_t>(((flags >> 7) * 0x0102040810204080u) >> 56);
    if constexpr (std::endian::native == std::endian::big) {
      // There the field's byte k is the word's byte 7 - k.
      std::uint32_t reversed = 0;
      for (int k = 0; k < 8; ++k) {
        reversed |= (bits >> k & 1u) << (7 - k);
      }
      bits = reversed;
    }
    zeros |= std::uint64_t{bits} << (w * sizeof word);
  }
#endif
  const auto first_zero = static_cast<std::size_t>(std::countr_zero(zeros));
  return first_zero < NAME_SIZE ? first_zero : NAME_SIZE;
}

}  // namespace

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
  record.name_length = name_length(bytes + NAME_OFFSET);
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
// `end`, and returns where they start: the slow way, for the rare value past
// 32 bits.
char* put_digits_before(char* end, std::uint64_t magnitude) {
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

// The eight decimal digits of `value`, below 10^8, leading zeros included:
// digit k, counted from the first written, in byte k of the result, counted
// from the least significant. All eight are worked out at once within one
// 64-bit word: the value is split into two halves of four digits, each of
// those into two of two, and each of those into two digits, dividing by
// multiplying, with every part in a lane of its own that no carry leaves.
std::uint64_t eight_digits(std::uint32_t value) {
  const std::uint64_t fours = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;  // x / 100, x < 10^4
  const std::uint64_t twos = hundreds | (fours - 100 * hundreds) << 16;
  const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;  // x / 10, x < 100
  return tens | (twos - 10 * tens) << 8;
}

// Stores byte k of `lanes`, counted from the least significant, at out[k].
void put_lanes(char* out, std::uint64_t lanes) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int k = 0; k < 8; ++k) {
      swapped = swapped << 8 | (lanes >> (8 * k) & 0xFF);
    }
    lanes = swapped;
  }
  std::memcpy(out, &lanes, sizeof lanes);
}

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;

// printf's "%<WIDTH>d": right-aligned in at least WIDTH columns. The text is
// put together in registers, a lane a digit, and stored in a few fixed-size
// pieces straight to `out`: nothing is read back from memory just written,
// which would wait for the stores, and no branch depends on the number of
// digits, which varies from one record to the next. Bytes may be written up
// to LONGEST, the longest text of the value's type, past `out`, and eight
// bytes past it in any case; what lies past the field is overwritten by
// what the line says next.
template <std::size_t WIDTH, class Integer>
char* put_number(char* out, Integer value) {
  constexpr std::size_t LONGEST = std::numeric_limits<Integer>::digits10 + 1 +
                                  (std::numeric_limits<Integer>::is_signed ? 1 : 0);
  static_assert(WIDTH <= 9 && WIDTH <= LONGEST && LONGEST <= 20);
  // The sign as a mask of all ones or none, and the magnitude from it, both
  // without a branch: signs are as good as random from one record to the
  // next. Unsigned, so that negating INT64_MIN is defined.
  const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  const std::uint64_t sign = 0 - (bits >> 63);
  const std::uint64_t magnitude = (bits ^ sign) - sign;
  const bool negative = sign != 0;
  if (std::numeric_limits<Integer>::max() < 100000000 || magnitude < 100000000) {
    const std::uint64_t lanes = eight_digits(static_cast<std::uint32_t>(magnitude));
    // Leading zeros are shown as blanks, the last digit excepted, and the
    // sign takes the place of the blank before the first digit.
    const int zeros = std::countr_zero(lanes | std::uint64_t{1} << 56) / 8;
    const std::uint64_t before_digits = (std::uint64_t{1} << (8 * zeros)) - 1;
    std::uint64_t text = lanes + '0' * EVERY_BYTE - (before_digits & 0x10 * EVERY_BYTE);
    const std::uint64_t sign_lane = before_digits ^ (before_digits >> 8);  // 0 when no zeros
    text += sign & sign_lane & ('-' - ' ') * EVERY_BYTE;
    const std::size_t length = 8 - static_cast<std::size_t>(zeros) + (sign & 1);
    const std::size_t shown = length > WIDTH ? length : WIDTH;
    if (shown <= 8) {
      put_lanes(out, text >> (8 * (8 - shown)));
    } else {
      // Nine: a blank or the sign of eight digits, then the eight.
      put_lanes(out, ' ' * EVERY_BYTE);
      out[shown - 9] = static_cast<char>(' ' + (sign & (zeros == 0 ? '-' - ' ' : 0)));
      put_lanes(out + shown - 8, text);
    }
    return out + shown;
  }
  if (sizeof(Integer) <= sizeof(std::int32_t) || magnitude <= UINT32_MAX) {
    // Nine or ten digits: wider than any width, so the field is the text.
    const auto high = static_cast<std::uint32_t>(magnitude / 100000000);  // 1 to 42
    const std::size_t one_digit = high < 10 ? 1 : 0;
    const std::size_t length = 10 - one_digit + (sign & 1);
    // The sign, or a blank that the high digits then cover.
    out[0] = static_cast<char>(' ' + (sign & ('-' - ' ')));
    // A one-digit high part brings the next pair's first digit along, which
    // the low digits then cover.
    std::memcpy(out + length - 10 + one_digit, DIGIT_PAIRS + 2 * high + one_digit, 2);
    const auto low = static_cast<std::uint32_t>(magnitude % 100000000);
    put_lanes(out + length - 8, eight_digits(low) + '0' * EVERY_BYTE);
    return out + length;
  }
  // Only a sequence number gets here, after four billion lines.
  char digits[24];
  char* first = put_digits_before(digits + sizeof digits, magnitude);
  if (negative) {
    *--first = '-';
  }
  const auto length = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, length);
  return out + length;
}

// printf's "%-16s": the name, then blanks up to 16 columns. The whole name
// field is copied at once, a constant size, and sixteen blanks laid over what
// follows a shorter name, within the field's bytes; bytes past the line's
// end are overwritten by what comes next.
char* put_name(char* out, const player_record& record) {
  constexpr std::size_t COLUMNS = 16;
  static_assert(2 * COLUMNS <= NAME_SIZE, "the blanks stay within the copied field");
  constexpr char BLANKS[COLUMNS + 1] = "                ";
  std::memcpy(out, record.name_field, NAME_SIZE);
  if (record.name_length < COLUMNS) {
    std::memcpy(out + record.name_length, BLANKS, COLUMNS);
    return out + COLUMNS;
  }
  return out + record.name_length;
}

// printf's "%2d" of a level, 0 to 255, from a table: a level is one of few
// values, and the table is cheaper than working the digits out.
struct level_text {
  char text[4];
  std::size_t length;
};

constexpr std::array<level_text, 256> LEVEL_TEXTS = [] {
  std::array<level_text, 256> texts{};
  for (std::size_t level = 0; level < texts.size(); ++level) {
    level_text& entry = texts[level];
    entry.length = level < 100 ? 2 : 3;
    entry.text[0] = level < 10 ? ' ' : static_cast<char>('0' + level / (level < 100 ? 10 : 100));
    entry.text[1] = level < 100 ? static_cast<char>('0' + level % 10)
                                : static_cast<char>('0' + level / 10 % 10);
    entry.text[2] = level < 100 ? ' ' : static_cast<char>('0' + level % 10);
    entry.text[3] = ' ';
  }
  return texts;
}();

char* put_level(char* out, unsigned char level) {
  const level_text& entry = LEVEL_TEXTS[level];
  std::memcpy(out, entry.text, sizeof entry.text);
  return out + entry.length;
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
  p = put_level(p, record.level);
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
      // Doubling keeps the copies of a growing listing to a few per byte.
      std::size_t capacity = listing.capacity > 0 ? listing.capacity : 1 << 16;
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
template <name_display NAMES, class Sink>
listing_result list_records(std::FILE* players, Sink sink) {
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
    if (length > 0 && !sink.put(line_buffer, length)) {
      return {Sink::FAILURE, errno};
    }
    if (failed) {
      return {listing_outcome::read_error, read_errno};
    }
    if (ended) {
      return {listing_outcome::complete, 0};
    }
  }
}

template <class Sink>
listing_result list_with(std::FILE* players, Sink sink, name_display names) {
  return names == name_display::terminal_safe
             ? list_records<name_display::terminal_safe>(players, sink)
             : list_records<name_display::as_stored>(players, sink);
}

}  // namespace

listing_result list_players(std::FILE* players, std::FILE* out, name_display names) {
  return list_with(players, stream_sink{out}, names);
}

held_listing::~held_listing() {
  std::free(text);
}

listing_result list_players(std::FILE* players, held_listing& listing, name_display names) {
  return list_with(players, memory_sink{listing}, names);
}
