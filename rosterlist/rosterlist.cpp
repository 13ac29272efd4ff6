// rosterlist PLAYERFILE: one numbered line per player on standard output.
//
// Exit status: 0 when the whole file was listed (and for a usage line), 1
// when the file cannot be opened or read or the listing cannot be written,
// -1 when the player file fails to close after a complete listing.
#include <cerrno>
#include <cstdio>

#include "list_players.h"
#include "platform.h"
#include "rosterlist.h"
#include "terminal/terminal.h"

namespace {

constexpr int LISTED = 0;
constexpr int FAILED = 1;
constexpr int CLOSE_FAILED = -1;

void report(const char* what, int error) {
  errno = error;
  std::perror(what);
}

// A listing is only complete once it has reached its reader: a write into
// stdout's buffer can succeed while the flush at the end fails, on a full disk
// for instance. A standard output that was closed before we started is no
// failure as long as nothing was meant for it.
int finish_output(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    report("error writing listing", output_error(errno));
    return FAILED;
  }
  if (std::fclose(stdout) != 0 && errno != EBADF) {
    report("error writing listing", output_error(errno));
    return FAILED;
  }
  return status;
}

}  // namespace

int rosterlist_main(int argc, char* argv[]) {
  if (argc != 2) {
    // An empty argument vector reaches us as argc 0 or, from newer Linux
    // kernels, as one empty argv[0]; neither names the program.
    const char* program =
        argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "rosterlist";
    std::printf("Usage: %s playerfile-name\n", program);
    return finish_output(LISTED);
  }
  if (!reserve_standard_descriptors()) {
    std::perror("error opening /dev/null");
    return FAILED;
  }
  std::FILE* players = open_player_file(argv, 1);
  if (players == nullptr) {
    std::perror("error opening playerfile");
    return FAILED;
  }
  if (is_standard_output(players)) {
    // As cat does: the listing would be appended to the players it lists.
    std::fputs("error writing listing: input file is output file\n", stderr);
    return FAILED;
  }
  // Names are the players' own text: on a terminal, a control character in
  // one could clear the screen or rewrite what was listed before it. A pipe
  // or a file gets them exactly as stored.
  const terminal_rule* const terminal = stdout_terminal_rule();
  listing_result result;
  int closed = LISTED;
  if (listing_waits_for_close()) {
    held_listing listing;
    result = list_players(players, listing, terminal);
    // The file is let go of before the listing meets its reader, however
    // slow that is.
    closed = std::fclose(players) == 0 ? LISTED : CLOSE_FAILED;
    if (listing.size > 0 && !write_listing(listing.text, listing.size)) {
      result = {listing_outcome::write_error, errno};
    }
  } else {
    result = list_players(players, stdout, terminal);
    if (result.outcome == listing_outcome::complete) {
      closed = std::fclose(players) == 0 ? LISTED : CLOSE_FAILED;
    }
  }
  switch (result.outcome) {
    case listing_outcome::write_error:
      report("error writing listing", output_error(result.error));
      return FAILED;
    case listing_outcome::read_error:
    case listing_outcome::out_of_memory:
      // What was listed before the failure is worth having; flush it first.
      finish_output(FAILED);
      report("error reading playerfile", result.error);
      return FAILED;
    case listing_outcome::complete:
      break;
  }
  return finish_output(closed);
}
