#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "case_name.h"
#include "listing_line.h"
#include "player_bytes.h"
#include "terminal/display_width.h"
#include "terminal/locale_characters.h"
#include "terminal/names.h"

namespace {

struct safe_name_case {
  const char* title;
  std::string stored;
  std::string shown;
};

const safe_name_case SAFE_NAME_CASES[] = {
    {"plain ASCII", "Aldric the Bold", "Aldric the Bold"},
    {"C0 controls, tab and newline among them", "a\x01\tb\nc\rd\x1b[2J\x1f", "a??b?c?d?[2J?"},
    {"DEL", "Del\x7f", "Del?"},
    {"a C1 control in UTF-8 is one ?",
     "a\xc2\x80"
     "b\xc2\x9b"
     "2Jc\xc2\x9f",
     "a?b?2Jc?"},
    {"single C1 bytes outside UTF-8",
     "\x9b"
     "2J\x90q\x80\x9f",
     "?2J?q??"},
    {"the bidirectional overrides and isolates",
     "\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9x", "????x"},
    {"their neighbours are kept", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0",
     "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0"},
    {"Cyrillic", "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9",
     "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9"},
    {"Arabic", "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf", "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf"},
    {"CJK", "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e",
     "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e"},
    {"an emoji", "Drake \xf0\x9f\x90\x89", "Drake \xf0\x9f\x90\x89"},
    {"a Latin-1 letter", "Ren\xe9", "Ren\xe9"},
    {"a Latin-1 letter before 0x9B",
     "Ren\xe9\x9b"
     "2J",
     "Ren\xe9?2J"},
    {"an overlong two-byte CSI", "a\xc0\x9b", "a\xc0?"},
    {"an overlong three-byte CSI", "a\xe0\x82\x9b", "a\xe0??"},
    {"a surrogate", "a\xed\xa0\x80", "a\xed\xa0?"},
    {"past U+10FFFF", "a\xf4\x90\x80\x80", "a\xf4???"},
    {"a C1 sequence cut by the field's end", std::string(32, 'x') + "\xc2",
     std::string(32, 'x') + "\xc2"},
    {"an override cut by the field's end", std::string(31, 'x') + "\xe2\x80",
     std::string(31, 'x') + "\xe2?"},
    {"33 ESC bytes", std::string(33, '\x1b'), std::string(33, '?')},
};

void PrintTo(const safe_name_case& c, std::ostream* out) {
  *out << c.title;
}

// The C locale's rule (terminal_charset::unknown) and UTF-8's take the same
// characters for controls; UTF-8's then counts columns, the C locale's bytes.
terminal_rule rule_of(terminal_charset charset) {
  terminal_rule rule;
  rule.charset = charset;
  // Stand-ins for the locale's columns: every character one, but the
  // combining acute accent none and CJK two.
  rule.characters.columns = [](char32_t c) -> std::size_t {
    return c == 0x301 ? 0 : c >= 0x4E00 && c <= 0x9FFF ? 2 : 1;
  };
  return rule;
}

shown_name show(const std::string& stored, const terminal_rule& rule) {
  return show_on_terminal(decode_player_record(data(record_bytes({1, 4, 27, 1, 2, 3, stored}))),
                          rule);
}

class TerminalSafeNameTest : public testing::TestWithParam<safe_name_case> {};

TEST_P(TerminalSafeNameTest, ShowsWhatATerminalCannotActOn) {
  for (terminal_charset charset : {terminal_charset::unknown, terminal_charset::utf8}) {
    const shown_name shown = show(GetParam().stored, rule_of(charset));
    EXPECT_EQ(std::string(shown.bytes, shown.length), GetParam().shown);
  }
  // Without a locale, a byte is a column, as printf pads.
  const shown_name shown = show(GetParam().stored, rule_of(terminal_charset::unknown));
  EXPECT_EQ(shown.columns, shown.length);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalSafeNameTest, testing::ValuesIn(SAFE_NAME_CASES),
                         case_name());

TEST(TerminalSafeNameTest, AShorterNameIsPaddedMore) {
  // A two-byte C1 shown as one '?': the line is printf's for the shown name.
  const player_fields stored{1,
                             4,
                             27,
                             15320,
                             250000,
                             1001,
                             "Ab\xc2\x9b"
                             "c"};
  const player_record record = decode_player_record(data(record_bytes(stored)));
  char line[LISTING_LINE_MAX];
  const std::size_t length = format_listing_line(
      line, 1, record, show_on_terminal(record, rule_of(terminal_charset::utf8)));
  EXPECT_EQ(std::string(line, length),
            "    1. ID:  1001 (M) [27 Wa] Ab?c                 15320g    250000b\n");
}

// A set named but not read: every C0, DEL and C1 byte is '?', on both sides
// of each range's ends, wherever it stands in a UTF-8 sequence; every byte
// kept takes a column.
TEST(TerminalSafeNameTest, AnUndecodedSetShowsNoC1Byte) {
  const struct {
    std::string stored;
    std::string shown;
  } rows[] = {
      {"\x01\x1f\x20!", "?? !"},
      {"\x7e\x7f\x80", "~??"},
      {"\x9f\xa0", "?\xa0"},
      {"\xfe\xff", "\xfe\xff"},
      {"\xc4\x9b"
       "2J",
       "\xc4?2J"},                            // ě: CSI inside a letter
      {"\xc2\x85\xc2\xa0", "\xc2?\xc2\xa0"},  // U+0085 and U+00A0
      {"\xe2\x80\xae", "\xe2?\xae"},          // a bidi override's bytes
      {"\xe6\x97\xa5", "\xe6?\xa5"},          // a wide letter, bytewise
  };
  terminal_rule undecoded;
  undecoded.charset = terminal_charset::undecoded;
  for (const auto& row : rows) {
    const shown_name shown = show(row.stored, undecoded);
    EXPECT_EQ(std::string(shown.bytes, shown.length), row.shown)
        << testing::PrintToString(row.stored);
    EXPECT_EQ(shown.columns, shown.length) << testing::PrintToString(row.stored);
  }
}

TEST(TerminalSafeNameTest, ColumnsAreCountedInUtf8) {
  const terminal_rule utf8 = rule_of(terminal_charset::utf8);
  const struct {
    std::string stored;
    std::size_t columns;
  } rows[] = {
      {"Anna", 4},
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // two CJK characters
      {"e\xcc\x81", 1},                 // e and a combining accent
      {"\xd0\x94\xd0\xbe\xd0\xbc", 3},  // Cyrillic
      {"Ren\xe9", 4},                   // a Latin-1 byte: one replacement
      {"a\x1b[2J", 5},                  // ESC shown as '?'
  };
  for (const auto& row : rows) {
    EXPECT_EQ(show(row.stored, utf8).columns, row.columns) << row.stored;
  }
}

// The Unicode Standard's table of well-formed UTF-8 byte sequences, row by
// row: the range of each byte.
struct byte_range {
  unsigned char low, high;
};

struct utf8_row {
  const char* title;
  char32_t first, last;  // the code points of the row
  std::vector<byte_range> bytes;
};

const utf8_row UTF8_ROWS[] = {
    {"U+0080 to U+07FF", 0x80, 0x7FF, {{0xC2, 0xDF}, {0x80, 0xBF}}},
    {"U+0800 to U+0FFF", 0x800, 0xFFF, {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}}},
    {"U+1000 to U+CFFF", 0x1000, 0xCFFF, {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {"U+D000 to U+D7FF", 0xD000, 0xD7FF, {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}}},
    {"U+E000 to U+FFFF", 0xE000, 0xFFFF, {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {"U+10000 to U+3FFFF",
     0x10000,
     0x3FFFF,
     {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {"U+40000 to U+FFFFF",
     0x40000,
     0xFFFFF,
     {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {"U+100000 to U+10FFFF",
     0x100000,
     0x10FFFF,
     {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};

void PrintTo(const utf8_row& row, std::ostream* out) {
  *out << row.title;
}

// The code point of a sequence, worked out the plain way.
char32_t code_point_of(const std::vector<unsigned char>& bytes) {
  const unsigned lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code_point = bytes[0] & lead_bits[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    code_point = code_point * 64 + (bytes[i] - 0x80u);
  }
  return code_point;
}

class Utf8TableTest : public testing::TestWithParam<utf8_row> {};

TEST_P(Utf8TableTest, EachByteAtBothEndsOfItsRangeIsKept) {
  const auto& ranges = GetParam().bytes;
  for (std::size_t at = 0; at < ranges.size(); ++at) {
    for (unsigned char end : {ranges[at].low, ranges[at].high}) {
      std::vector<unsigned char> bytes;
      for (const byte_range& range : ranges) {
        bytes.push_back(range.low);
      }
      bytes[at] = end;
      char32_t code_point = 0;
      EXPECT_EQ(utf8_sequence(bytes.data(), bytes.size(), code_point), bytes.size())
          << "byte " << at << " = " << int{end};
      EXPECT_EQ(code_point, code_point_of(bytes)) << "byte " << at << " = " << int{end};
      EXPECT_TRUE(code_point >= GetParam().first && code_point <= GetParam().last);
    }
  }
}

TEST_P(Utf8TableTest, AByteJustOutsideItsRangeEndsTheSequence) {
  const auto& ranges = GetParam().bytes;
  for (std::size_t at = 0; at < ranges.size(); ++at) {
    for (int outside : {ranges[at].low - 1, ranges[at].high + 1}) {
      std::vector<unsigned char> bytes;
      for (const byte_range& range : ranges) {
        bytes.push_back(range.high);
      }
      bytes[at] = static_cast<unsigned char>(outside);
      char32_t code_point = 0;
      const std::size_t length = utf8_sequence(bytes.data(), bytes.size(), code_point);
      if (at == 0 && length > 0) {
        // The lead of a neighbouring row: a character of that row, not this.
        EXPECT_TRUE(code_point < GetParam().first || code_point > GetParam().last)
            << "lead " << outside;
      } else {
        EXPECT_EQ(length, 0u) << "byte " << at << " = " << outside;
      }
    }
  }
}

TEST_P(Utf8TableTest, ASequenceCutShortIsNone) {
  const auto& ranges = GetParam().bytes;
  std::vector<unsigned char> bytes;
  for (const byte_range& range : ranges) {
    bytes.push_back(range.low);
  }
  char32_t code_point = 0;
  EXPECT_EQ(utf8_sequence(bytes.data(), bytes.size() - 1, code_point), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8TableTest, testing::ValuesIn(UTF8_ROWS), case_name());

TEST(Utf8TableTest, NoLeadOutsideTheTableStartsASequence) {
  std::vector<int> leads = {0x00, 0x41, 0x7F, 0x80, 0x9B, 0xBF, 0xC0, 0xC1};
  for (int lead = 0xF5; lead <= 0xFF; ++lead) {
    leads.push_back(lead);
  }
  for (int lead : leads) {
    const unsigned char bytes[] = {static_cast<unsigned char>(lead), 0x80, 0x80, 0x80};
    char32_t code_point = 0;
    EXPECT_EQ(utf8_sequence(bytes, sizeof bytes, code_point), 0u) << "lead " << lead;
  }
}

TEST(Utf8TableTest, NoControlIsRebuiltFromTheBytesOfABrokenSequence) {
  // Each byte of what is not well-formed counts alone, and a single byte
  // 0x80 to 0x9F is a C1 control.
  const terminal_rule utf8 = rule_of(terminal_charset::utf8);
  const struct {
    std::string stored, shown;
  } rows[] = {
      {"\x9b\x80\x80\x80", "????"},              // CSI as a lead, past U+10FFFF's rule
      {"\xf4\x90\x80\x9b", "\xf4???"},           // past U+10FFFF
      {"\xc0\x9b", "\xc0?"},                     // overlong CSI
      {"\xe0\x82\x9b", "\xe0??"},                // overlong
      {"\xed\xa0\x9b", "\xed\xa0?"},             // a surrogate
      {"\xf5\x9b\x80\x80", "\xf5???"},           // no lead past 0xF4
      {"\xc2\x9b", "?"},                         // CSI in UTF-8: one character
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF, kept
  };
  for (const auto& row : rows) {
    const shown_name shown = show(row.stored, utf8);
    EXPECT_EQ(std::string(shown.bytes, shown.length), row.shown);
  }
}

// In the character sets of locales, read by the C library (mbrtowc, iswcntrl,
// wcwidth): what each classes as a control becomes '?', with each byte of
// what is no character, and the columns are the locale's.
struct locale_row {
  std::string stored, shown;
  std::size_t columns;
};

struct locale_case {
  const char* title;
  const char* locale;
  terminal_charset charset;
  std::vector<locale_row> rows;
};

const locale_case LOCALE_CASES[] = {
    {"ISO-8859-1: 0x80 to 0x9F are controls",
     "en_US.ISO-8859-1",
     terminal_charset::decoded,
     {{"Ren\xe9", "Ren\xe9", 4},
      {"Lat\xc3\x9b"
       "2J",
       "Lat\xc3?2J", 7},  // not UTF-8 here: a CSI after a letter
      {"\x80\x85\x9fx", "???x", 4},
      {"\xa0\xff", "\xa0\xff", 2},
      {"a\x1b[2J\x7f", "a?[2J?", 6}}},
    {"KOI8-R: 0x80 to 0x9F are letters and lines",
     "ru_RU.KOI8-R",
     terminal_charset::decoded,
     {{"\xe4\xcf\xcd", "\xe4\xcf\xcd", 3},
      {"\x80\x9b\x9f", "\x80\x9b\x9f", 3},
      {"\x1b]0;x\x07", "?]0;x?", 6}}},
    {"EUC-JP: half-width katakana and kanji",
     "ja_JP.EUC-JP",
     terminal_charset::decoded,
     {{"\x8e\xb1\x8e\xb2\x8e\xb3", "\x8e\xb1\x8e\xb2\x8e\xb3", 3},
      {"\xc6\xfc\xcb\xdc", "\xc6\xfc\xcb\xdc", 4},
      {"ab\x8e", "ab?", 3},  // cut by the name's end
      {"\xc6"
       "A",
       "?A", 2},  // a lead byte without its trail
      {"\x1b$B", "?$B", 3},
      // Bytes that begin no character, alone and among letters.
      {"\x80\xff\xa0", "???", 3},
      {"\xc6\xfc\xff\xcb\xdc", "\xc6\xfc?\xcb\xdc", 5}}},
    {"CP1258: the converter holds a letter back for a combining mark",
     "vi_VN.CP1258",
     terminal_charset::decoded,
     {{"Bob", "Bob", 3},
      {"Aldric", "Aldric", 6},
      {"A\x7f"
       "B",
       "A?B", 3},
      {"\xe3\xe5\xe3", "\xe3\xe5\xe3", 3},
      {"a\xec", "a\xec", 1},  // a and a combining acute
      {"Bo\x1b[b", "Bo?[b", 5}}},
    {"CP1255: Hebrew, whose points join the letters before them",
     "yi_US",
     terminal_charset::decoded,
     {{"\xe3\xe5\xe3", "\xe3\xe5\xe3", 3}, {"\xf9\xec\xe5\xed", "\xf9\xec\xe5\xed", 4}}},
    {"VISCII: C0 bytes that the set calls letters are still controls",
     "vi_VN.VISCII",
     terminal_charset::decoded,
     {{"\x02\x05\x06\x14\x19\x1ex", "??????x", 7}, {"Bob", "Bob", 3}}},
    {"UTF-8: the strict rule, the locale's columns",
     "C.UTF-8",
     terminal_charset::utf8,
     {{"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac", 4},
      {"\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", 6},
      {"e\xcc\x81", "e\xcc\x81", 1},
      {"\xc2\x9b"
       "x",
       "?x", 2}}},
};

void PrintTo(const locale_case& c, std::ostream* out) {
  *out << c.title;
}

class LocaleCharactersTest : public testing::TestWithParam<locale_case> {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, GetParam().locale) == nullptr) {
      GTEST_SKIP() << "needs the locale " << GetParam().locale
                   << " (scripts/make_locales.sh makes it in build/locales)";
    }
  }
  void TearDown() override {
    if (!previous_.empty()) {
      std::setlocale(LC_CTYPE, previous_.c_str());
    }
  }

 private:
  std::string previous_;
};

TEST_P(LocaleCharactersTest, ShowsWhatTheLocaleCallsControlsAndCountsItsColumns) {
  terminal_rule rule;
  rule.charset = GetParam().charset;
  rule.characters = locale_characters();
  for (const locale_row& row : GetParam().rows) {
    const shown_name shown = show(row.stored, rule);
    EXPECT_EQ(std::string(shown.bytes, shown.length), row.shown);
    EXPECT_EQ(shown.columns, row.columns) << row.stored;
  }
}

// A static program cannot load the locales' character sets: there the cases
// are not registered at all, rather than registered and skipped.
#ifdef GAMETOOLS_NO_LOCALES
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LocaleCharactersTest);
#else
INSTANTIATE_TEST_SUITE_P(Locales, LocaleCharactersTest, testing::ValuesIn(LOCALE_CASES),
                         case_name());
#endif

// A stand-in character set, to pin the rule for decoded sets apart from any
// locale: bytes are Latin-1 letters, but 0xFF begins no character, 0x05 is a
// letter (as VISCII calls it), and 0xE0 to 0xEF lead two-byte characters.
std::size_t stand_in_decode(const unsigned char* bytes, std::size_t length, char32_t* characters,
                            std::size_t capacity) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < length; ++at) {
    const unsigned char byte = bytes[at];
    if (count == capacity || byte == 0xFF) {
      return NOT_CHARACTERS;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
      if (at + 1 == length) {
        return NOT_CHARACTERS;
      }
      characters[count++] = 0x4E00 + bytes[++at];
    } else {
      characters[count++] = byte == 0x05 ? 0xE5 : byte;
    }
  }
  return count;
}

TEST(DecodedNameTest, EachPieceIsShownAsStoredOrAsOneQuestionMark) {
  terminal_rule rule;
  rule.charset = terminal_charset::decoded;
  rule.characters = {stand_in_decode, [](char32_t c) { return c == 0x85; },
                     [](char32_t c) -> std::size_t { return c >= 0x4E00 ? 2 : 1; }, 2};
  const struct {
    std::string stored, shown;
    std::size_t columns;
  } rows[] = {
      {"plain", "plain", 5},
      {"ab\xff"
       "cd",
       "ab?cd", 5},  // a byte of no character, among letters
      {"ab\x85"
       "cd",
       "ab?cd", 5},                      // a control of the set's own
      {"\x05x", "?x", 2},                // C0 is C0, whatever the set says
      {"x\x7f", "x?", 2},                // and DEL
      {"\xe1\x41z", "\xe1\x41z", 3},     // a two-byte character
      {"\xe1\x41\xff", "\xe1\x41?", 3},  // and one after it that is none
      {"z\xe1", "z?", 2},                // a lead byte at the end
      {"\xe1\x1b", "??", 2},             // a lead byte before a control
      {std::string(33, '\xff'), std::string(33, '?'), 33},
  };
  for (const auto& row : rows) {
    const shown_name shown = show(row.stored, rule);
    EXPECT_EQ(std::string(shown.bytes, shown.length), row.shown);
    EXPECT_EQ(shown.columns, row.columns) << row.shown;
  }
}

TEST(DisplayWidthTest, TheProjectsOwnTable) {
  // For the Windows console, which has no wcwidth.
  const struct {
    char32_t character;
    std::size_t columns;
  } rows[] = {{U'A', 1},   {0xE9, 1},   {0x414, 1},   {0x65E5, 2},  {0xD55C, 2},
              {0xFF21, 2}, {0xFF71, 1}, {0x301, 0},   {0x200B, 0},  {0x1160, 0},
              {0xAD, 1},   {0x3400, 2}, {0x1F409, 2}, {0x10FFFF, 1}};
  for (const auto& row : rows) {
    EXPECT_EQ(display_columns(row.character), row.columns)
        << std::hex << std::uint32_t{row.character};
  }
}

}  // namespace
