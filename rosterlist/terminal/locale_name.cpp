// What a locale's name alone says of the terminal's character set: the
// name split into its parts, as the C library splits it, then its codeset,
// or else the C library's list of supported locales.
#include "locale_name.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "display_width.h"
#include "supported_locales.h"

namespace {

// The name's parts, as the C library splits it (_nl_explode_name): the
// language ends at the first '_', '.' or '@'; a territory after '_' at the
// next '.' or '@'; a codeset after '.' at the next '@'; a modifier after
// '@' at the end.
struct locale_parts {
  std::string_view without_codeset_or_modifier;  // language[_territory]
  bool has_codeset = false;
  std::string_view codeset;
  std::string_view modifier;  // with its '@', or empty
};

// name[from, to), where from <= to <= the name's size. (substr would check,
// and could throw: the programs take nothing from the C++ runtime.)
std::string_view slice(std::string_view name, std::size_t from, std::size_t to) {
  return {name.data() + from, to - from};
}

locale_parts parts_of(std::string_view name) {
  const auto up_to = [name](std::size_t from, const char* ends) {
    const std::size_t at = name.find_first_of(ends, from);
    return at == std::string_view::npos ? name.size() : at;
  };
  std::size_t end = up_to(0, "_.@");
  if (end < name.size() && name[end] == '_') {
    end = up_to(end, ".@");
  }
  locale_parts parts;
  parts.without_codeset_or_modifier = slice(name, 0, end);
  if (end < name.size() && name[end] == '.') {
    const std::size_t modifier = up_to(end, "@");
    parts.has_codeset = true;
    parts.codeset = slice(name, end + 1, modifier);
    end = modifier;
  }
  parts.modifier = slice(name, end, name.size());
  return parts;
}

// Whether the codeset is UTF-8 as the C library normalizes codesets
// (_nl_normalize_codeset): its letters and digits alone, letters in lower
// case.
bool is_utf8(std::string_view codeset) {
  // An array, not a string_view: a distribution's -D_GLIBCXX_ASSERTIONS
  // checks a string_view's index through the C++ runtime, which the
  // programs do without.
  constexpr char UTF8[] = {'u', 't', 'f', '8'};
  std::size_t matched = 0;
  for (const char c : codeset) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letter = (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
    if (!letter && !(byte >= '0' && byte <= '9')) {
      continue;
    }
    const char lower = letter ? static_cast<char>(byte | 0x20) : c;
    if (matched == std::size(UTF8) || UTF8[matched] != lower) {
      return false;
    }
    ++matched;
  }
  return matched == std::size(UTF8);
}

// The list's entry for `name`, or null.
const supported_locale* supported(std::string_view name) {
  const auto locales = supported_locales();
  const auto found = std::lower_bound(
      locales.begin(), locales.end(), name,
      [](const supported_locale& locale, std::string_view key) { return locale.name < key; });
  return found != locales.end() && std::string_view(found->name) == name ? &*found : nullptr;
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
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    return terminal_charset::unknown;
  }
  const std::string_view whole(name);
  const locale_parts parts = parts_of(whole);
  if (parts.has_codeset) {
    return is_utf8(parts.codeset) ? terminal_charset::utf8 : terminal_charset::undecoded;
  }
  const supported_locale* entry = supported(whole);
  if (entry == nullptr && !parts.modifier.empty()) {
    entry = supported(parts.without_codeset_or_modifier);
  }
  return entry != nullptr && entry->utf8 ? terminal_charset::utf8 : terminal_charset::undecoded;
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
