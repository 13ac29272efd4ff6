#include "terminal_names.h"

#include <cstring>

std::size_t utf8_sequence(const unsigned char* bytes, std::size_t available, char32_t& code_point) {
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
  code_point = bytes[0] & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code_point = code_point << 6 | (bytes[i] & 0x3Fu);
  }
  return length;
}

namespace {

bool is_bidirectional_control(char32_t code_point) {
  return (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

// One character of a name, as the terminal reads it.
struct character {
  std::size_t length;   // bytes
  bool acted_on;        // shown as '?'
  std::size_t columns;  // when shown as stored
};

character utf8_character(const unsigned char* bytes, std::size_t available,
                         const terminal_rule& rule) {
  char32_t code_point = 0;
  const std::size_t length = utf8_sequence(bytes, available, code_point);
  if (length == 0) {
    // A byte of no well-formed sequence stands for itself: ASCII, a C1
    // control, or a letter of a single-byte encoding, which a UTF-8
    // terminal shows as one replacement character.
    return {1, acts_on_terminal(bytes[0]), 1};
  }
  const bool acted_on = acts_on_terminal(code_point);
  const std::size_t columns = rule.charset == terminal_charset::unknown || acted_on
                                  ? length
                                  : rule.characters.columns(code_point);
  return {length, acted_on, columns};
}

character decoded_character(const unsigned char* bytes, std::size_t available,
                            const terminal_rule& rule) {
  char32_t code_point = 0;
  const std::size_t length = rule.characters.decode(bytes, available, code_point);
  if (length == 0) {
    // Not a character here: shown byte by byte, so that no control can hide
    // in what follows.
    return {1, true, 1};
  }
  const bool acted_on =
      rule.characters.is_control(code_point) || is_bidirectional_control(code_point);
  return {length, acted_on, acted_on ? 1 : rule.characters.columns(code_point)};
}

}  // namespace

bool acts_on_terminal(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
         is_bidirectional_control(code_point);
}

shown_name show_on_terminal(const player_record& record, const terminal_rule& rule) {
  const auto* name = reinterpret_cast<const unsigned char*>(record.name_field);
  shown_name shown{};
  for (std::size_t at = 0; at < record.name_length;) {
    const std::size_t available = record.name_length - at;
    const character c = rule.charset == terminal_charset::decoded
                            ? decoded_character(name + at, available, rule)
                            : utf8_character(name + at, available, rule);
    if (c.acted_on) {
      shown.bytes[shown.length++] = '?';
      ++shown.columns;
    } else {
      std::memcpy(shown.bytes + shown.length, name + at, c.length);
      shown.length += c.length;
      shown.columns += c.columns;
    }
    at += c.length;
  }
  return shown;
}
