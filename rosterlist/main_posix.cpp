// The program starts here on POSIX, where the command line is bytes.
#include "rosterlist.h"

int main(int argc, char* argv[]) {
  return rosterlist_main(argc, argv);
}
