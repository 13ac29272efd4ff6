// Where the platforms differ for the listing, but for the terminal and the
// entry point: the command line, the standard streams, opening the player
// file, and whether standard output is that file.
#include "platform.h"

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

// copy begins: the wide command line, as in postcheck/platform.cpp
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

// copy begins: standard streams on Windows, as in postcheck/platform.cpp
// The C runtime keeps descriptors 0, 1 and 2 for the standard streams even
// when the process was started without them, so the data file can never
// take one of their places.
bool reserve_standard_descriptors() {
  return true;
}
// copy ends

std::FILE* open_player_file(char*[], int index) {
  const wchar_t* path = wide_argument(index);
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfsopen(path, L"r+b", _SH_DENYWR);
}

bool listing_waits_for_close() {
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

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// copy begins: standard streams on POSIX, as in postcheck/platform.cpp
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

bool listing_waits_for_close() {
  return false;
}

int output_error(int error) {
  return error;
}
#endif
