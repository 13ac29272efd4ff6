// The program starts here on POSIX, where the command line is bytes.
#include "postcheck.h"

int main(int argc, char* argv[]) {
  return postcheck_main(argc, argv);
}
