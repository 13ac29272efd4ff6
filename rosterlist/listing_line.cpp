#include "listing_line.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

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
// digits, which varies from one record to the next. Against std::to_chars
// and blanks before it, this buys about a third of a listing's instructions
// (docs/performance.md). Bytes may be written up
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

// printf's "%-16s": the name, then blanks up to NAME_COLUMNS columns, which
// the name's `length` bytes take `columns` of. The whole field is copied at
// once, a constant size, and NAME_COLUMNS blanks laid over what follows; bytes
// past the line's end are overwritten by what comes next. Against copies of
// the name's length and of the blanks it needs, this buys about 4% of a
// listing's instructions (docs/performance.md).
char* put_name(char* out, const char* field, std::size_t length, std::size_t columns) {
  constexpr char BLANKS[NAME_COLUMNS + 1] = "                ";
  std::memcpy(out, field, NAME_SIZE);
  if (columns < NAME_COLUMNS) {
    std::memcpy(out + length, BLANKS, NAME_COLUMNS);
    return out + length + (NAME_COLUMNS - columns);
  }
  return out + length;
}

// printf's "%2d" of a level, 0 to 255, from a table: a level is one of few
// values, and the table buys about 8% of a listing's instructions against
// working its digits out as put_number does (docs/performance.md).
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

// The line, with the name's bytes and the columns they take.
std::size_t format_line(char* out, std::int64_t sequence, const player_record& record,
                        const char* name, std::size_t length, std::size_t columns) {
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
  p = put_name(p, name, length, columns);
  *p++ = ' ';
  p = put_number<9>(p, record.gold);
  p = put_text(p, "g ");
  p = put_number<9>(p, record.bank);
  p = put_text(p, "b\n");
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record) {
  // As stored, a byte is a column: printf's padding.
  return format_line(out, sequence, record, record.name_field, record.name_length,
                     record.name_length);
}

std::size_t format_listing_line(char* out, std::int64_t sequence, const player_record& record,
                                const shown_name& name) {
  return format_line(out, sequence, record, name.bytes, name.length, name.columns);
}
