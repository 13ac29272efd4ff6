/* holdopen read|write FILE READY STOP: a stand-in for the game. Opens FILE
   for reading or for writing, sharing both with every other process, creates
   the file READY, and holds FILE open until the file STOP exists. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char* argv[]) {
  if (argc != 5 || (strcmp(argv[1], "read") != 0 && strcmp(argv[1], "write") != 0)) {
    fprintf(stderr, "usage: holdopen read|write FILE READY STOP\n");
    return 2;
  }
  const DWORD access = strcmp(argv[1], "write") == 0 ? GENERIC_WRITE : GENERIC_READ;
  HANDLE held = CreateFileA(argv[2], access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "holdopen: cannot open %s (error %lu)\n", argv[2], GetLastError());
    return 1;
  }
  HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (ready == INVALID_HANDLE_VALUE) {
    return 1;
  }
  CloseHandle(ready);
  while (GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES) {
    Sleep(20);
  }
  CloseHandle(held);
  return 0;
}
