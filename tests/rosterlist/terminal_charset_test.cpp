#include "terminal_charset.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalCharsetTest, TheFirstVariableSetNamesTheCharacterSet) {
  const struct {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  } rows[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "de_DE.Utf-8", true},
      {nullptr, nullptr, "sr_RS.UTF-8@latin", true},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, nullptr, "en_US.UTF-8x", false},
      {nullptr, nullptr, "en_US.UTF", false},
      {nullptr, nullptr, ".UTF-8", true},
      {nullptr, "C", "C.UTF-8", false},    // LC_CTYPE before LANG
      {"C", "C.UTF-8", "C.UTF-8", false},  // LC_ALL before both
      {"C.UTF-8", "C", "C", true},
      {"", "C.UTF-8", "C", true},  // an empty variable counts as unset
      {"", "", "ja_JP.UTF-8", true},
      {"", "", "", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(names_utf8_locale(row.lc_all, row.lc_ctype, row.lang), row.utf8)
        << (row.lc_all ? row.lc_all : "-") << ' ' << (row.lc_ctype ? row.lc_ctype : "-") << ' '
        << (row.lang ? row.lang : "-");
  }
}

}  // namespace
