// Fuzz target: player record bytes to listing lines, checked against snprintf
// with the listing's exact format on fields decoded here independently; the
// terminal's form of the name in each of its modes; and the listing loop over
// the whole input, which must list exactly its whole records.
//
// Input: four bytes that choose the sequence number, then the player file.
#include <locale.h>  // newlocale, uselocale
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>

#include "list_players.h"
#include "listing_line.h"
#include "terminal/locale_characters.h"
#include "terminal/names.h"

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
std::string formatted(std::int64_t sequence, const std::uint8_t* record,
                      const shown_name* name = nullptr) {
  const auto line = std::make_unique<char[]>(LISTING_LINE_MAX);
  const player_record decoded = decode_player_record(record);
  const std::size_t length = name == nullptr
                                 ? format_listing_line(line.get(), sequence, decoded)
                                 : format_listing_line(line.get(), sequence, decoded, *name);
  check(length <= LISTING_LINE_MAX, "line length");
  return std::string(line.get(), length);
}

// The terminal's modes, each with the locale that reads its output here.
struct mode {
  const char* title;
  terminal_charset charset;
  const char* locale;
  locale_t loaded;
};

mode MODES[] = {
    {"C locale", terminal_charset::unknown, "C.UTF-8", nullptr},
    {"UTF-8", terminal_charset::utf8, "C.UTF-8", nullptr},
    {"ISO-8859-1", terminal_charset::decoded, "en_US.ISO-8859-1", nullptr},
    {"EUC-JP", terminal_charset::decoded, "ja_JP.EUC-JP", nullptr},
    {"a set named but not read", terminal_charset::undecoded, "en_US.ISO-8859-1", nullptr},
};

bool is_bidirectional_control(wchar_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Independently of the rule, in the mode's locale: no character of the shown
// name is one a terminal acts on, and no byte outside a character is a C0 or
// C1 control; a character set of the locale's own (decoded) has no such byte
// at all.
bool nothing_a_terminal_acts_on(const shown_name& name, const mode& m) {
  if (m.charset == terminal_charset::undecoded) {
    // A set that is not read: no C0, DEL or C1 byte anywhere.
    for (std::size_t at = 0; at < name.length; ++at) {
      const auto byte = static_cast<unsigned char>(name.bytes[at]);
      if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) {
        return false;
      }
    }
    return true;
  }
  std::mbstate_t state{};
  for (std::size_t at = 0; at < name.length;) {
    wchar_t c = 0;
    const std::size_t length = std::mbrtowc(&c, name.bytes + at, name.length - at, &state);
    if (length == 0 || length > name.length - at) {
      state = std::mbstate_t{};
      const auto byte = static_cast<unsigned char>(name.bytes[at]);
      if (m.charset == terminal_charset::decoded || byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) {
        return false;
      }
      ++at;
      continue;
    }
    if (std::iswcntrl(static_cast<std::wint_t>(c)) != 0 || is_bidirectional_control(c)) {
      return false;
    }
    at += length;
  }
  return true;
}

// The line printf makes for the same fields, with the shown name padded to
// its columns.
std::string printf_line(int sequence, const std::uint8_t* r, const shown_name& name) {
  const std::string field = std::string(name.bytes, name.length) +
                            std::string(name.columns < 16 ? 16 - name.columns : 0, ' ');
  const std::string line = printf_line(sequence, r);
  // The name starts after the first "] " and its field ends before the gold.
  const std::size_t start = line.find("] ") + 2;
  char name_bytes[34] = {};
  std::memcpy(name_bytes, r + 1147, 33);
  const std::size_t stored_length = std::strlen(name_bytes);
  const std::size_t stored_field = stored_length < 16 ? 16 : stored_length;
  return line.substr(0, start) + field + line.substr(start + stored_field);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (mode& m : MODES) {
    m.loaded = newlocale(LC_CTYPE_MASK, m.locale, nullptr);
    if (m.loaded == nullptr) {
      std::fprintf(stderr,
                   "locale %s is missing: scripts/make_locales.sh makes it in build/locales\n",
                   m.locale);
      std::abort();
    }
  }
  return 0;
}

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

  // The terminal's names, in each mode given to the rule: never longer,
  // nothing a terminal would act on, the same again when shown again, and
  // the line padded to the name's columns.
  const player_record stored = decode_player_record(record);
  for (const mode& m : MODES) {
    const locale_t previous = uselocale(m.loaded);
    terminal_rule rule;
    rule.charset = m.charset;
    rule.characters = locale_characters();
    const shown_name shown = show_on_terminal(stored, rule);
    check(shown.length <= stored.name_length, m.title);
    check(nothing_a_terminal_acts_on(shown, m), m.title);
    player_record again = stored;
    std::memcpy(again.name_field, shown.bytes, shown.length);
    again.name_length = shown.length;
    const shown_name twice = show_on_terminal(again, rule);
    check(std::string(twice.bytes, twice.length) == std::string(shown.bytes, shown.length) &&
              twice.columns == shown.columns,
          m.title);
    check((m.charset != terminal_charset::unknown && m.charset != terminal_charset::undecoded) ||
              shown.columns == shown.length,
          m.title);
    check(formatted(sequence, record, &shown) == printf_line(sequence, record, shown), m.title);
    uselocale(previous);
  }

  // The loop: one line per whole record, numbered from 1, nothing else.
  if (file_size > 0) {
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(file), file_size, "rb");
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    check(in != nullptr && out != nullptr, "streams");
    check(list_players(in, out, nullptr).outcome == listing_outcome::complete, "listing outcome");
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
