// postcheck MAILFILE NAME: exit status 0 when NAME has mail waiting in
// MAILFILE, 1 when not or when anything goes wrong. It never writes to
// standard output, so that a login script can use it as a plain condition.
#include <cerrno>
#include <cstdio>
#include <new>
#include <string_view>

#include "mail_scan.h"
#include "platform.h"
#include "postcheck.h"
#include "recipient_index.h"

// A stored name is at most a key: a longer one can have no mail.
static_assert(PLAYER_NAME_SIZE == RECIPIENT_KEY_SIZE);

namespace {

constexpr int HAS_MAIL = 0;
constexpr int NO_MAIL = 1;  // also every failure: only 0 is a definite yes

// The index lives as long as the program, off the stack, which a small
// limit must not make fail: it holds the sample its choices are made from.
// It is made in static storage and never destroyed, as the end of the
// process releases what it holds: a static object with a destructor would
// have it registered at start-up, which on ARM takes a call into the C++
// runtime.
alignas(recipient_index) unsigned char index_storage[sizeof(recipient_index)];

// Reads the mail file that argv[1] names into the index. Returns false when
// it cannot, having said why on standard error.
bool scan_mail_file(char* argv[], recipient_index& index) {
  // The path is used whole, whatever its length: a shortened path would name
  // another file.
  if (!reserve_standard_descriptors()) {
    std::perror("Error opening /dev/null");
    return false;
  }
  std::FILE* mail = open_mail_file(argv, 1);
  if (mail == nullptr) {
    std::perror("Error opening mail file for read");
    return false;
  }
  // The file is left open: the exit closes it, and nothing a close of a file
  // opened for reading could report would change the answer.
  switch (scan_mail_stream(mail, index)) {
    case scan_result::complete:
      return true;
    case scan_result::out_of_memory:
      errno = ENOMEM;
      break;
    case scan_result::too_large:
      // Not a shortage of memory: the index numbers messages in 32 bits.
      errno = EFBIG;
      break;
  }
  std::perror("Error indexing mail file");
  return false;
}

}  // namespace

int postcheck_main(int argc, char* argv[]) {
  if (argc != 3) {
    // An empty argument vector reaches us as argc 0 or, from newer Linux
    // kernels, as one empty argv[0]; neither names the program.
    const char* program =
        argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "postcheck";
    std::fprintf(stderr, "Usage: %s <filename> <plrname>\n", program);
    return NO_MAIL;
  }
  // The file is read in full before the name is looked at, even a name that
  // cannot be found, so that whether a message is written never depends on
  // the name: a file that cannot be opened, or memory that runs out, is
  // always reported. A read error part-way is not: the answer comes from
  // what was read before it.
  recipient_index& waiting_mail = *new (index_storage) recipient_index;
  if (!scan_mail_file(argv, waiting_mail)) {
    return NO_MAIL;
  }
  // A name that the game could not have stored has no mail.
  char stored[PLAYER_NAME_SIZE];
  std::string_view name;
  if (!stored_name(argv, 2, stored, name)) {
    return NO_MAIL;
  }
  return find_recipient(waiting_mail, name) != nullptr ? HAS_MAIL : NO_MAIL;
}
