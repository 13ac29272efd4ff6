#include "locale_characters.h"

#include <wchar.h>  // wcwidth, which the C++ headers do not declare
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

static_assert(__STDC_ISO_10646__ > 0, "wide characters are Unicode code points");

namespace {

std::size_t decode(const unsigned char* bytes, std::size_t length, char32_t* characters,
                   std::size_t capacity) {
  // mbsrtowcs reads a zero-terminated text as a whole, so a converter that
  // holds a letter back in case a combining mark follows gives it up at the
  // end; mbrtowc, a character at a time, would lose it or report it with
  // the next one's bytes. A name holds no zero byte and no more than a
  // field's bytes, and the character sets of terminals have no shift
  // states, so each text starts from the initial one.
  char text[NAME_SIZE + 1];
  if (length > NAME_SIZE) {
    return NOT_CHARACTERS;
  }
  std::memcpy(text, bytes, length);
  text[length] = '\0';
  wchar_t wide[4 * NAME_SIZE];
  const std::size_t room = std::min(capacity, sizeof wide / sizeof wide[0]);
  const char* rest = text;
  std::mbstate_t state{};
  const std::size_t count = std::mbsrtowcs(wide, &rest, room, &state);
  // (size_t)-1: no character, or one cut short by the end; a `rest` left
  // short of the end: more characters than there was room for.
  if (count == static_cast<std::size_t>(-1) || rest != nullptr) {
    return NOT_CHARACTERS;
  }
  for (std::size_t i = 0; i < count; ++i) {
    characters[i] = static_cast<char32_t>(wide[i]);
  }
  return count;
}

// The set's own controls, and those that no set may call letters.
bool is_control(char32_t character) {
  return std::iswcntrl(static_cast<std::wint_t>(character)) != 0 || acts_on_terminal(character);
}

std::size_t columns(char32_t character) {
  const int width = wcwidth(static_cast<wchar_t>(character));
  return width < 0 ? 1 : static_cast<std::size_t>(width);
}

}  // namespace

terminal_characters locale_characters() {
  return {decode, is_control, columns, MB_CUR_MAX};
}
