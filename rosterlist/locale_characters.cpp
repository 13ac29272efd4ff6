#include "locale_characters.h"

#include <wchar.h>  // wcwidth, which the C++ headers do not declare
#include <cwchar>
#include <cwctype>

static_assert(__STDC_ISO_10646__ > 0, "wide characters are Unicode code points");

namespace {

std::size_t decode(const unsigned char* bytes, std::size_t available, char32_t& character) {
  // A name's characters are read one by one, each from the initial shift
  // state: the character sets of terminals have no shift states.
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t length =
      std::mbrtowc(&wide, reinterpret_cast<const char*>(bytes), available, &state);
  // (size_t)-1: no character; (size_t)-2: one cut short by the name's end;
  // 0: a zero byte, which no name holds.
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
      length == 0) {
    return 0;
  }
  character = static_cast<char32_t>(wide);
  return length;
}

bool is_control(char32_t character) {
  return std::iswcntrl(static_cast<std::wint_t>(character)) != 0;
}

std::size_t columns(char32_t character) {
  const int width = wcwidth(static_cast<wchar_t>(character));
  return width < 0 ? 1 : static_cast<std::size_t>(width);
}

}  // namespace

terminal_characters locale_characters() {
  return {decode, is_control, columns};
}
