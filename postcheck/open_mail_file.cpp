// The one place where opening the mail file differs between platforms.
#include "open_mail_file.h"

#include <cerrno>

#ifdef _WIN32
#include <share.h>

// The C runtime keeps descriptors 0, 1 and 2 for the standard streams even
// when the process was started without them, so the mail file can never take
// one of their places.
bool reserve_standard_descriptors() {
  return true;
}

std::FILE* open_mail_file(const char* path) {
  return _fsopen(path, "rb", _SH_DENYWR);
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::FILE* open_mail_file(const char* path) {
  std::FILE* mail = std::fopen(path, "rb");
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
#endif
