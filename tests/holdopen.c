/* holdopen read|write FILE READY STOP: a stand-in for the game. Opens FILE
   for reading or for writing, sharing both with every other process, creates
   the file READY, and holds FILE open until the file STOP exists. Paths come
   from the wide command line, so that any path opens as typed. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 5 || (wcscmp(argv[1], L"read") != 0 && wcscmp(argv[1], L"write") != 0)) {
    fprintf(stderr, "usage: holdopen read|write FILE READY STOP\n");
    return 2;
  }
  const DWORD access = wcscmp(argv[1], L"write") == 0 ? GENERIC_WRITE : GENERIC_READ;
  HANDLE held = CreateFileW(argv[2], access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "holdopen: cannot open %ls (error %lu)\n", argv[2], GetLastError());
    return 1;
  }
  HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (ready == INVALID_HANDLE_VALUE) {
    return 1;
  }
  CloseHandle(ready);
  while (GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES) {
    Sleep(20);
  }
  CloseHandle(held);
  return 0;
}
