#include "names.h"

#include <algorithm>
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

// The bytes that a terminal acts on before it decodes anything: C0 and DEL.
// Some character sets call a few of them letters (VISCII's 0x02, say); the
// terminal does not ask.
bool is_terminal_byte_control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// Where a name is being built up as a terminal is to show it.
struct name_builder {
  shown_name& shown;

  void question_mark() {
    shown.bytes[shown.length++] = '?';
    ++shown.columns;
  }
  void stored(const unsigned char* bytes, std::size_t length, std::size_t columns) {
    std::memcpy(shown.bytes + shown.length, bytes, length);
    shown.length += length;
    shown.columns += columns;
  }
};

// Enough for any character set's reading of a name: no set makes more than
// four characters of one byte.
inline constexpr std::size_t MOST_CHARACTERS = 4 * NAME_SIZE;

// The columns that `count` decoded characters take when each is shown as
// it is, or NOT_CHARACTERS when there are none or one of them is acted on:
// bytes that make no character at all are no text to show either.
std::size_t columns_if_shown(const char32_t* characters, std::size_t count,
                             const terminal_rule& rule) {
  if (count == NOT_CHARACTERS || count == 0) {
    return NOT_CHARACTERS;
  }
  std::size_t columns = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (rule.characters.is_control(characters[i])) {
      return NOT_CHARACTERS;
    }
    columns += rule.characters.columns(characters[i]);
  }
  return columns;
}

// A run of bytes with no C0 or DEL byte in it, in a character set that the
// platform decodes. Mostly the whole run reads as text with no control, and
// goes out as it is. Otherwise it is taken apart into the shortest pieces
// that read as whole characters on their own, and each piece is shown as it
// is or as one '?'; a byte that starts no such piece is one '?' too.
// Because a piece is shown only when everything read from it passes, no
// converter that reads ahead can let a control through with a letter.
void show_decoded_run(const unsigned char* run, std::size_t length, const terminal_rule& rule,
                      name_builder& name) {
  char32_t characters[MOST_CHARACTERS];
  const std::size_t columns = columns_if_shown(
      characters, rule.characters.decode(run, length, characters, MOST_CHARACTERS), rule);
  if (columns != NOT_CHARACTERS) {
    name.stored(run, length, columns);
    return;
  }
  for (std::size_t at = 0; at < length;) {
    const std::size_t longest = std::min(rule.characters.longest_character, length - at);
    std::size_t piece = 1;
    std::size_t piece_columns = NOT_CHARACTERS;
    for (std::size_t size = 1; size <= longest; ++size) {
      const std::size_t count = rule.characters.decode(run + at, size, characters, MOST_CHARACTERS);
      if (count != NOT_CHARACTERS) {
        piece = size;
        piece_columns = columns_if_shown(characters, count, rule);
        break;
      }
    }
    if (piece_columns == NOT_CHARACTERS) {
      name.question_mark();
    } else {
      name.stored(run + at, piece, piece_columns);
    }
    at += piece;
  }
}

// A set that is not read: a terminal in it acts on C0, DEL and C1 bytes
// alone, and shows every other byte in a column.
void show_undecoded(const unsigned char* name, std::size_t length, name_builder& shown) {
  for (std::size_t at = 0; at < length; ++at) {
    const unsigned char byte = name[at];
    if (is_terminal_byte_control(byte) || (byte >= 0x80 && byte <= 0x9F)) {
      shown.question_mark();
    } else {
      shown.stored(name + at, 1, 1);
    }
  }
}

void show_decoded(const unsigned char* name, std::size_t length, const terminal_rule& rule,
                  name_builder& shown) {
  for (std::size_t at = 0; at < length;) {
    if (is_terminal_byte_control(name[at])) {
      shown.question_mark();
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < length && !is_terminal_byte_control(name[end])) {
      ++end;
    }
    show_decoded_run(name + at, end - at, rule, shown);
    at = end;
  }
}

}  // namespace

bool acts_on_terminal(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
         is_bidirectional_control(code_point);
}

shown_name show_on_terminal(const player_record& record, const terminal_rule& rule) {
  const auto* name = reinterpret_cast<const unsigned char*>(record.name_field);
  shown_name shown{};
  name_builder builder{shown};
  if (rule.charset == terminal_charset::decoded) {
    show_decoded(name, record.name_length, rule, builder);
    return shown;
  }
  if (rule.charset == terminal_charset::undecoded) {
    show_undecoded(name, record.name_length, builder);
    return shown;
  }
  for (std::size_t at = 0; at < record.name_length;) {
    const character c = utf8_character(name + at, record.name_length - at, rule);
    if (c.acted_on) {
      builder.question_mark();
    } else {
      builder.stored(name + at, c.length, c.columns);
    }
    at += c.length;
  }
  return shown;
}
