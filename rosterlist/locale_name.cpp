#include "locale_name.h"

#include <cctype>
#include <string_view>

#include "display_width.h"

namespace {

bool same_letters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

terminal_charset charset_of_locale_name(const char* lc_all, const char* lc_ctype,
                                        const char* lang) {
  const char* name = nullptr;
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && value[0] != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) {
    return terminal_charset::unknown;
  }
  const std::string_view locale(name);
  if (locale == "C" || locale == "POSIX") {
    return terminal_charset::unknown;
  }
  const std::size_t dot = locale.find('.');
  if (dot != std::string_view::npos) {
    // Not substr, which may throw: the programs take nothing from the C++
    // runtime.
    std::string_view codeset = locale;
    codeset.remove_prefix(dot + 1);
    if (const std::size_t at = codeset.find('@'); at != std::string_view::npos) {
      codeset.remove_suffix(codeset.size() - at);
    }
    if (same_letters(codeset, "utf-8") || same_letters(codeset, "utf8")) {
      return terminal_charset::utf8;
    }
  }
  return terminal_charset::undecoded;
}

terminal_rule rule_of_locale_name(const char* lc_all, const char* lc_ctype, const char* lang) {
  terminal_rule rule;
  rule.charset = charset_of_locale_name(lc_all, lc_ctype, lang);
  if (rule.charset == terminal_charset::utf8) {
    rule.characters.is_control = acts_on_terminal;
    rule.characters.columns = display_columns;
    rule.characters.longest_character = 4;
  }
  return rule;
}
