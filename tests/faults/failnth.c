/* A test-only preload library for the faults libfiu cannot describe: a read
   that fails part-way through a file, and a close that fails.

     FAIL_FREAD_AT=K   the K-th call of fread (counting from 1) and every
                       later one fail with EIO, as a disk going bad would.
     FAIL_FCLOSE=1     fclose of any stream but the standard three closes it
                       and then reports EIO.                                  */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static long fread_calls;

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
  static size_t (*real_fread)(void*, size_t, size_t, FILE*);
  if (real_fread == NULL) {
    *(void**)&real_fread = dlsym(RTLD_NEXT, "fread");
  }
  const char* fail_at = getenv("FAIL_FREAD_AT");
  if (fail_at != NULL && ++fread_calls >= atol(fail_at)) {
    stream->_flags |= _IO_ERR_SEEN; /* what a failed read leaves: ferror() */
    errno = EIO;
    return 0;
  }
  return real_fread(buffer, size, count, stream);
}

int fclose(FILE* stream) {
  static int (*real_fclose)(FILE*);
  if (real_fclose == NULL) {
    *(void**)&real_fclose = dlsym(RTLD_NEXT, "fclose");
  }
  const int result = real_fclose(stream);
  if (getenv("FAIL_FCLOSE") != NULL && stream != stdin && stream != stdout && stream != stderr) {
    errno = EIO;
    return EOF;
  }
  return result;
}
