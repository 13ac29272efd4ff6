// The one place where opening the player file differs between platforms.
#include "open_player_file.h"

#ifdef _WIN32
#include <share.h>

std::FILE* open_player_file(const char* path) {
  return _fsopen(path, "r+b", _SH_DENYWR);
}

#else

// A directory needs no check of its own here: opening one for writing fails
// with EISDIR.
std::FILE* open_player_file(const char* path) {
  return std::fopen(path, "r+b");
}
#endif
