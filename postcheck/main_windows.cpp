// The program starts here on Windows (-municode), with the wide command line
// as the C runtime parsed it once: its count and its text come from that one
// parse. The narrow argv that main would get is another parse, whose count
// can disagree with this one's on a doubled quote, and whose text holds the
// arguments converted with "best fit", so that a path could name another
// file.
// copy begins: the Windows entry point, as in rosterlist/main_windows.cpp
#include <windows.h>

#include <string>
#include <vector>

#include "platform.h"
#include "postcheck.h"

namespace {

// `wide` in the ANSI code page, for showing only: best fit may turn a
// character the code page lacks into a look-alike, which is harmless there.
std::string shown_in_code_page(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return {};
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size) - 1);
  return text;
}

}  // namespace

// The portable program gets the count of the wide parse, and a narrow argv
// that holds only the program's name, for the usage line: every other
// argument is read from the wide parse where it is used.
int wmain(int argc, wchar_t* argv[]) {
  use_wide_arguments(argc, argv);
  std::string program = argc > 0 && argv[0] != nullptr ? shown_in_code_page(argv[0]) : "";
  static char none[] = "";
  std::vector<char*> narrow(static_cast<std::size_t>(argc > 0 ? argc : 0) + 1, none);
  narrow.back() = nullptr;
  if (argc > 0) {
    narrow[0] = program.data();
  }
  return postcheck_main(argc, narrow.data());
}
// copy ends
