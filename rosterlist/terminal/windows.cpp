// Standard output as the Windows console: names are read in the ANSI code
// page, in which a Windows game writes them, and the listing is written in
// UTF-16 with the console's wide API, so that every name shows as written
// whatever the console's own code page. To a pipe or a file the listing goes
// out as bytes.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>

#include "console_pieces.h"
#include "display_width.h"
#include "terminal.h"

namespace {

HANDLE console_output() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// The ANSI code page, in which names are read for the console. Asked for
// where it is used, so that nothing depends on which is called first.
UINT names_code_page() {
  return GetACP();
}

std::size_t character_bytes(UINT code_page, unsigned char lead) {
  if (code_page == CP_UTF8) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  }
  return IsDBCSLeadByteEx(code_page, lead) ? 2 : 1;
}

std::size_t decode_in_code_page(const unsigned char* bytes, std::size_t length,
                                char32_t* characters, std::size_t capacity) {
  if (length == 0 || length > NAME_SIZE) {
    return NOT_CHARACTERS;
  }
  const UINT code_page = names_code_page();
  // A lead byte at the end is half a character, whatever the converter
  // makes of it.
  for (std::size_t at = 0; at < length; at += character_bytes(code_page, bytes[at])) {
    if (at + character_bytes(code_page, bytes[at]) > length) {
      return NOT_CHARACTERS;
    }
  }
  wchar_t wide[4 * NAME_SIZE];
  const int units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, reinterpret_cast<LPCCH>(bytes),
                          static_cast<int>(length), wide, static_cast<int>(std::size(wide)));
  if (units <= 0) {
    return NOT_CHARACTERS;
  }
  // UTF-16 to code points, a surrogate pair to one.
  std::size_t count = 0;
  for (int i = 0; i < units; ++i) {
    if (count == capacity) {
      return NOT_CHARACTERS;
    }
    char32_t unit = wide[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (wide[++i] - 0xDC00u);
    }
    characters[count++] = unit;
  }
  return count;
}

}  // namespace

const terminal_rule* stdout_terminal_rule() {
  static terminal_rule rule;
  if (console_output() != nullptr) {
    const UINT code_page = names_code_page();
    rule.charset = code_page == CP_UTF8 ? terminal_charset::utf8 : terminal_charset::decoded;
    // A console acts on the same characters as any terminal, now that they
    // are UTF-16: the C0 and C1 controls, DEL and the bidirectional ones.
    CPINFO info{};
    const std::size_t longest =
        GetCPInfo(code_page, &info) != 0 ? static_cast<std::size_t>(info.MaxCharSize) : 2;
    rule.characters = {decode_in_code_page, acts_on_terminal, display_columns, longest};
    return &rule;
  }
  // Another character device (a serial line, say): what it does with bytes
  // is unknown.
  return _isatty(_fileno(stdout)) != 0 ? &rule : nullptr;
}

bool write_listing(const char* text, std::size_t length) {
  const HANDLE console = console_output();
  if (console == nullptr) {
    return std::fwrite(text, 1, length, stdout) == length;
  }
  // One WriteConsoleW call per piece of whole lines: the console's own work
  // per call is what a listing to it costs.
  const UINT code_page = names_code_page();
  const auto bytes_of = [code_page](unsigned char lead) {
    return character_bytes(code_page, lead);
  };
  std::wstring wide;
  std::wstring shown;
  for (std::size_t at = 0; at < length;) {
    const std::size_t end =
        at + console_piece_end(text + at, length - at, CONSOLE_PIECE_MOST, bytes_of);
    const int size =
        MultiByteToWideChar(code_page, 0, text + at, static_cast<int>(end - at), nullptr, 0);
    wide.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(code_page, 0, text + at, static_cast<int>(end - at), wide.data(), size);
    // Line ends as the C runtime's text mode writes them elsewhere, in one
    // pass over the piece.
    shown.clear();
    for (const wchar_t c : wide) {
      if (c == L'\n') {
        shown += L'\r';
      }
      shown += c;
    }
    for (std::size_t written = 0; written < shown.size();) {
      DWORD count = 0;
      if (WriteConsoleW(console, shown.data() + written, static_cast<DWORD>(shown.size() - written),
                        &count, nullptr) == 0) {
        errno = EIO;
        return false;
      }
      written += count;
    }
    at = end;
  }
  return true;
}
