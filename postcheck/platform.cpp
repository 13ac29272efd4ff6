// Where reading the command line and opening the mail file differ between
// platforms: the standard streams, the path and the name, the open.
#include "platform.h"

#include <cerrno>

#ifdef _WIN32
#include <share.h>
#include <windows.h>

#include <cwchar>

// copy begins: the wide command line, as in rosterlist/platform.cpp
namespace {

// The arguments as the C runtime parsed the wide command line for wmain:
// their count and their text come from that one parse. The narrow argv that
// main would get is another parse, whose count can disagree with this one's
// on a doubled quote, and whose text holds the arguments converted to the
// ANSI code page with "best fit": a character the code page lacks becomes a
// look-alike or '?', so that an argument could name another file, or
// another player.
wchar_t** wide_arguments = nullptr;
int wide_count = 0;

// Argument `index` of the wide command line, or null when there is none.
const wchar_t* wide_argument(int index) {
  return wide_arguments != nullptr && index < wide_count ? wide_arguments[index] : nullptr;
}

}  // namespace

void use_wide_arguments(int count, wchar_t* arguments[]) {
  wide_arguments = arguments;
  wide_count = count;
}
// copy ends

// copy begins: standard streams on Windows, as in rosterlist/platform.cpp
// The C runtime keeps descriptors 0, 1 and 2 for the standard streams even
// when the process was started without them, so the data file can never
// take one of their places.
bool reserve_standard_descriptors() {
  return true;
}
// copy ends

std::FILE* open_mail_file(char*[], int index) {
  const wchar_t* path = wide_argument(index);
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfsopen(path, L"rb", _SH_DENYWR);
}

bool stored_name(char*[], int index, char (&buffer)[PLAYER_NAME_SIZE], std::string_view& name) {
  const wchar_t* wide = wide_argument(index);
  if (wide == nullptr) {
    return false;
  }
  // No best fit: a character the code page cannot hold must not turn into a
  // look-alike that another player's name holds. Where the ANSI code page is
  // UTF-8, every character fits, and the call takes no such flags.
  const UINT code_page = GetACP();
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* const check_default = utf8 ? nullptr : &used_default;
  const auto length = static_cast<int>(std::wcslen(wide));
  if (length == 0) {
    name = {};
    return true;
  }
  const int size =
      WideCharToMultiByte(code_page, flags, wide, length, nullptr, 0, nullptr, check_default);
  if (size <= 0 || used_default || static_cast<std::size_t>(size) >= PLAYER_NAME_SIZE) {
    return false;
  }
  if (WideCharToMultiByte(code_page, flags, wide, length, buffer, size, nullptr, check_default) !=
          size ||
      used_default) {
    return false;
  }
  name = std::string_view(buffer, static_cast<std::size_t>(size));
  return true;
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// copy begins: standard streams on POSIX, as in rosterlist/platform.cpp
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
// copy ends

std::FILE* open_mail_file(char* argv[], int index) {
  std::FILE* mail = std::fopen(argv[index], "rb");
  if (mail == nullptr) {
    return nullptr;
  }
  // A directory opens here and fails only at the first read, which the scan
  // would take for an empty file. Say what is wrong instead.
  struct stat status;
  if (fstat(fileno(mail), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(mail);
    errno = EISDIR;
    return nullptr;
  }
  return mail;
}

// Names are bytes on both sides: the command line's are compared as they
// come, whatever their length.
bool stored_name(char* argv[], int index, char (&)[PLAYER_NAME_SIZE], std::string_view& name) {
  name = argv[index];
  return true;
}
#endif
