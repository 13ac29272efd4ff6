/* launch PROGRAM LINE_FILE: starts PROGRAM with exactly the command line that
   LINE_FILE holds (UTF-8, no line end), so that no shell quotes or splits it
   on the way, and exits with PROGRAM's exit status. The standard streams are
   passed on. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 3) {
    fprintf(stderr, "usage: launch PROGRAM LINE_FILE\n");
    return 2;
  }
  FILE* file = _wfopen(argv[2], L"rb");
  char bytes[4096];
  const size_t length = file != NULL ? fread(bytes, 1, sizeof bytes, file) : 0;
  if (file == NULL || ferror(file) || length == sizeof bytes) {
    fprintf(stderr, "launch: cannot read %ls\n", argv[2]);
    return 2;
  }
  fclose(file);
  wchar_t line[4096];
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, (int)length, line,
                                       (int)(sizeof line / sizeof line[0]) - 1);
  if (length > 0 && wide == 0) {
    fprintf(stderr, "launch: %ls is not UTF-8\n", argv[2]);
    return 2;
  }
  line[wide] = L'\0';

  STARTUPINFOW startup = {0};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(argv[1], line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "launch: cannot start %ls (error %lu)\n", argv[1], GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}
