// The one place where opening the mail file differs between platforms.
#include "open_mail_file.h"

#include <cerrno>

#ifdef _WIN32
#include <share.h>

std::FILE* open_mail_file(const char* path) {
  return _fsopen(path, "rb", _SH_DENYWR);
}

#else
#include <sys/stat.h>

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
