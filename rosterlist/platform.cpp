// The one place where the platforms differ for the listing: the entry point
// and its command line, the standard streams, opening the player file, and
// what standard output is.
#include "platform.h"

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "display_width.h"

namespace {

// The arguments as the C runtime parsed the wide command line for wmain:
// their count and their text come from that one parse. The narrow argv that
// main would get is another parse, whose count can disagree with this one's
// on a doubled quote, and whose text holds the arguments converted with
// "best fit", so that a path could name another file.
wchar_t** wide_arguments = nullptr;
int wide_count = 0;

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

// The program starts here on Windows (-municode). The portable entry gets
// the count of the wide parse, and a narrow argv that holds only the
// program's name, for the usage line: every other argument is read from the
// wide parse where it is used.
int wmain(int argc, wchar_t* argv[]) {
  wide_arguments = argv;
  wide_count = argc;
  std::string program = argc > 0 && argv[0] != nullptr ? shown_in_code_page(argv[0]) : "";
  static char none[] = "";
  std::vector<char*> narrow(static_cast<std::size_t>(argc > 0 ? argc : 0) + 1, none);
  narrow.back() = nullptr;
  if (argc > 0) {
    narrow[0] = program.data();
  }
  return rosterlist_main(argc, narrow.data());
}

// The C runtime keeps descriptors 0, 1 and 2 for the standard streams even
// when the process was started without them, so the player file can never
// take one of their places.
bool reserve_standard_descriptors() {
  return true;
}

std::FILE* open_player_file(char*[], int index) {
  if (wide_arguments == nullptr || index >= wide_count) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfsopen(wide_arguments[index], L"r+b", _SH_DENYWR);
}

bool list_before_writing() {
  return true;
}

int output_error(int error) {
  switch (GetLastError()) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    default:
      return error;
  }
}

bool is_standard_output(std::FILE* players) {
  // Windows has no inode numbers in stat; a file is known by its volume and
  // its 128-bit identifier on that volume.
  FILE_ID_INFO ids[2];
  std::FILE* const streams[2] = {players, stdout};
  for (int i = 0; i < 2; ++i) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(streams[i])));
    // Only a file on disk can be both: a console or a pipe is harmless.
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        GetFileInformationByHandleEx(handle, FileIdInfo, &ids[i], sizeof ids[i]) == 0) {
      return false;
    }
  }
  // Wine cannot name the volume of a handle inherited from a Unix shell and
  // gives 0 for it; the identifier alone then decides, and a false match
  // could only refuse a listing, never write into the file.
  const bool same_volume = ids[0].VolumeSerialNumber == ids[1].VolumeSerialNumber ||
                           ids[0].VolumeSerialNumber == 0 || ids[1].VolumeSerialNumber == 0;
  return same_volume && std::memcmp(&ids[0].FileId, &ids[1].FileId, sizeof ids[0].FileId) == 0;
}

namespace {

HANDLE console_output() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// The ANSI code page, in which names are read for the console.
UINT names_code_page = CP_ACP;

std::size_t decode_in_code_page(const unsigned char* bytes, std::size_t available,
                                char32_t& character) {
  const std::size_t length = IsDBCSLeadByteEx(names_code_page, bytes[0]) ? 2 : 1;
  wchar_t wide[2];
  if (length > available ||
      MultiByteToWideChar(names_code_page, MB_ERR_INVALID_CHARS, reinterpret_cast<LPCCH>(bytes),
                          static_cast<int>(length), wide, 2) != 1) {
    return 0;
  }
  character = wide[0];
  return length;
}

}  // namespace

const terminal_rule* terminal_names() {
  static terminal_rule rule;
  if (console_output() != nullptr) {
    names_code_page = GetACP();
    rule.charset = names_code_page == CP_UTF8 ? terminal_charset::utf8 : terminal_charset::decoded;
    // A console acts on the same characters as any terminal, now that they
    // are UTF-16: the C0 and C1 controls, DEL and the bidirectional ones.
    rule.characters = {decode_in_code_page, acts_on_terminal, display_columns};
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
  // In pieces that end at a line end, so that no character is cut in two.
  constexpr std::size_t PIECE = 1 << 16;
  std::wstring wide;
  std::wstring shown;
  for (std::size_t at = 0; at < length;) {
    std::size_t end = length - at > PIECE ? at + PIECE : length;
    if (end < length) {
      const void* line_end = std::memchr(text + at, '\n', end - at);
      end = line_end != nullptr ? static_cast<const char*>(line_end) - text + 1 : end;
    }
    const int size =
        MultiByteToWideChar(names_code_page, 0, text + at, static_cast<int>(end - at), nullptr, 0);
    wide.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(names_code_page, 0, text + at, static_cast<int>(end - at), wide.data(),
                        size);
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

#else
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "locale_characters.h"

int main(int argc, char* argv[]) {
  return rosterlist_main(argc, argv);
}

bool reserve_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // Every lower descriptor is open by now, so the lowest free one is fd.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened != fd) {
      if (opened >= 0) {
        close(opened);
        errno = EBADF;
      }
      return false;
    }
  }
  return true;
}

// The player file is only ever read, so it is opened read-only: an open for
// writing would make a pipe's waiting writer start writing, lose what it
// wrote once that open was closed, and tell every watcher of a regular file
// that it had been saved. A file the caller may not write is still refused,
// as before, by asking the system rather than by opening: faccessat with
// AT_EACCESS answers for the effective user and groups, as an open would.
//
// The one stat tells a directory and a pipe from the rest. Should the path
// be replaced between it and the open, nothing is lost: the open is still
// read-only and made with the caller's own rights, so the worst is a listing
// of a file that the caller may read but, unknown to us, not write; a
// directory put in its place is caught after the open.
std::FILE* open_player_file(char* argv[], int index) {
  const char* path = argv[index];
  struct stat status;
  if (stat(path, &status) != 0) {
    return nullptr;
  }
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // A pipe is only ever read: its reader needs no right to write it. Like
  // any reader, the open waits for a writer, and the listing ends when the
  // last writer closes.
  if (!S_ISFIFO(status.st_mode) && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
    return nullptr;
  }
  std::FILE* players = std::fopen(path, "rb");
  if (players == nullptr) {
    return nullptr;
  }
  if (fstat(fileno(players), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(players);
    errno = EISDIR;
    return nullptr;
  }
  return players;
}

bool is_standard_output(std::FILE* players) {
  struct stat in;
  struct stat out;
  // Only a regular file can be both: a terminal or the null device on both
  // sides is harmless.
  return fstat(fileno(players), &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
         S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

const terminal_rule* terminal_names() {
  if (isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  static terminal_rule rule;
  // The C or POSIX locale says nothing of the terminal, which may well be
  // UTF-8; its character set (ASCII) is no guide, so it is told by name.
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
    return &rule;
  }
  rule.charset = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? terminal_charset::utf8
                                                                 : terminal_charset::decoded;
  rule.characters = locale_characters();
  return &rule;
}

bool write_listing(const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stdout) == length;
}

bool list_before_writing() {
  return false;
}

int output_error(int error) {
  return error;
}
#endif
