#include "terminal/locale_name.h"

#include <gtest/gtest.h>

#include <string>

#include "player_bytes.h"

namespace {

const char* shown(const char* value) {
  return value == nullptr ? "-" : value[0] == '\0' ? "''" : value;
}

TEST(LocaleNameRuleTest, TheFirstVariableSetNamesTheCharacterSet) {
  constexpr auto unknown = terminal_charset::unknown;
  constexpr auto utf8 = terminal_charset::utf8;
  constexpr auto undecoded = terminal_charset::undecoded;
  const struct {
    const char *lc_all, *lc_ctype, *lang;
    terminal_charset charset;
  } rows[] = {
      // Nothing set, C and POSIX: the C locale, which says nothing.
      {nullptr, nullptr, nullptr, unknown},
      {"", "", "", unknown},
      {nullptr, nullptr, "C", unknown},
      {nullptr, nullptr, "POSIX", unknown},
      // UTF-8 in its every spelling, with and without a modifier.
      {nullptr, nullptr, "C.UTF-8", utf8},
      {nullptr, nullptr, "C.utf8", utf8},
      {nullptr, nullptr, "en_US.utf8", utf8},
      {nullptr, nullptr, "de_DE.Utf-8", utf8},
      {nullptr, nullptr, "en_US.UTF8", utf8},
      {nullptr, nullptr, "sr_RS.UTF-8@latin", utf8},
      {nullptr, nullptr, "en_US.utf8@euro", utf8},
      {nullptr, nullptr, ".UTF-8", utf8},
      // The C library's way with codesets: letters and digits alone, in any
      // case; the codeset before any modifier, whatever the list says.
      {nullptr, nullptr, "en_US.Utf_8", utf8},
      {nullptr, nullptr, "en_US.U-T-F-8", utf8},
      {nullptr, nullptr, "de_DE.UTF-8@euro", utf8},
      {nullptr, nullptr, "hi_IN.UTF-8", utf8},
      {nullptr, nullptr, "hi_IN.ISO-8859-1", undecoded},
      {nullptr, nullptr, "hi_IN.", undecoded},  // an empty codeset is no UTF-8
      // A '.' after the '@' is the modifier's: no codeset, and en_US is
      // ISO-8859-1 in the list.
      {nullptr, nullptr, "en_US@euro.UTF-8", undecoded},
      // No codeset: the set that the list of supported locales gives the
      // name, UTF-8 for these.
      {nullptr, nullptr, "hi_IN", utf8},
      {nullptr, nullptr, "ta_IN", utf8},
      {nullptr, nullptr, "am_ET", utf8},
      {nullptr, nullptr, "fa_IR", utf8},
      {nullptr, nullptr, "eo", utf8},
      {nullptr, nullptr, "sr_RS@latin", utf8},
      // With a modifier, the name's own entry first (be_BY is CP1251, its
      // @latin UTF-8); one the list lacks, the name without its modifier.
      {nullptr, nullptr, "be_BY@latin", utf8},
      {nullptr, nullptr, "be_BY", undecoded},
      {nullptr, nullptr, "be_BY@cyrillic", undecoded},
      {nullptr, nullptr, "ca_ES@valencia", utf8},
      {nullptr, nullptr, "ca_ES@euro", undecoded},
      {nullptr, nullptr, "hi_IN@other", utf8},
      // In neither: an 8-bit set, as the C library gives an unknown name.
      {nullptr, nullptr, "en", undecoded},
      {nullptr, nullptr, "xx_YY", undecoded},
      {nullptr, nullptr, "_IN", undecoded},
      {nullptr, nullptr, "hi", undecoded},
      // Another codeset, or none, to which the list gives an 8-bit set.
      {nullptr, nullptr, "en_US.ISO-8859-1", undecoded},
      {nullptr, nullptr, "el_GR.ISO-8859-7", undecoded},
      {nullptr, nullptr, "ru_RU.KOI8-R", undecoded},
      {nullptr, nullptr, "ru_RU.CP1251", undecoded},
      {nullptr, nullptr, "ja_JP.eucJP", undecoded},
      {nullptr, nullptr, "ja_JP.SJIS", undecoded},
      {nullptr, nullptr, "zh_TW.Big5", undecoded},
      {nullptr, nullptr, "en_US", undecoded},
      {nullptr, nullptr, "de_DE@euro", undecoded},
      {nullptr, nullptr, "c", undecoded},  // names are case-sensitive; only the codeset is not
      {nullptr, nullptr, "HI_IN", undecoded},
      {nullptr, nullptr, "C.", undecoded},
      {nullptr, nullptr, "en_US.UTF-16", undecoded},
      {nullptr, nullptr, "en_US.UTF-8x", undecoded},
      {nullptr, nullptr, "en_US.UTF", undecoded},
      {nullptr, nullptr, "en_US@utf8", undecoded},  // a modifier, not a codeset
      {nullptr, nullptr, "en_US@.utf8", undecoded},
      // POSIX's order, an empty variable counting as unset.
      {nullptr, "C", "C.UTF-8", unknown},
      {nullptr, "en_US.ISO-8859-1", "en_US.UTF-8", undecoded},
      {nullptr, "en_US.UTF-8", "en_US.ISO-8859-1", utf8},
      {"C", "C.UTF-8", "C.UTF-8", unknown},
      {"C.UTF-8", "C", "C", utf8},
      {"en_US", "C.UTF-8", "C.UTF-8", undecoded},
      {"", "C.UTF-8", "C", utf8},
      {"", "", "ja_JP.UTF-8", utf8},
      {"", "ja_JP.SJIS", "ja_JP.UTF-8", undecoded},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(charset_of_locale_name(row.lc_all, row.lc_ctype, row.lang), row.charset)
        << shown(row.lc_all) << ' ' << shown(row.lc_ctype) << ' ' << shown(row.lang);
  }
}

// The rule that the name gives, on a name that valid UTF-8 and raw C1 bytes
// make: "ě2Jĝ0;" holds CSI and OSC inside its letters, then 0x9B and 0x85
// stand alone, then "日".
TEST(LocaleNameRuleTest, EachNameGivesItsRule) {
  const std::string name =
      "\xc4\x9b"
      "2J\xc4\x9d"
      "0;\x9b\x85\xe6\x97\xa5";
  const struct {
    const char* lang;
    std::string shown;
    std::size_t columns;
  } rows[] = {
      // UTF-8: whole letters, a wide one two columns, lone C1 bytes '?'.
      {"en_US.UTF-8",
       "\xc4\x9b"
       "2J\xc4\x9d"
       "0;??\xe6\x97\xa5",
       10},
      // C: the same, padded by bytes.
      {"C",
       "\xc4\x9b"
       "2J\xc4\x9d"
       "0;??\xe6\x97\xa5",
       13},
      // Not UTF-8: no byte 0x80 to 0x9F reaches the terminal.
      {"en_US.ISO-8859-1", "\xc4?2J\xc4?0;??\xe6?\xa5", 13},
  };
  for (const auto& row : rows) {
    const terminal_rule rule = rule_of_locale_name(nullptr, nullptr, row.lang);
    const player_record record =
        decode_player_record(data(record_bytes({1, 4, 27, 0, 0, 1, name})));
    const shown_name got = show_on_terminal(record, rule);
    EXPECT_EQ(std::string(got.bytes, got.length), row.shown) << row.lang;
    EXPECT_EQ(got.columns, row.columns) << row.lang;
  }
}

}  // namespace
