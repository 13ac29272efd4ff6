/* noargv PROGRAM: runs PROGRAM with an empty argument vector, as a careless
   or hostile parent can. */
#include <stdio.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    fprintf(stderr, "usage: noargv PROGRAM\n");
    return 2;
  }
  char* no_arguments[] = {NULL};
  execv(argv[1], no_arguments);
  perror("noargv: exec");
  return 127;
}
