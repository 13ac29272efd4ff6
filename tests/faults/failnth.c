/* A test-only preload library for the faults libfiu cannot describe: a read
   that fails part-way through a file, a close that fails, memory that runs
   out part-way, at one kind of allocation, and a missing null device.

     FAIL_FREAD_AT=K   the K-th call of fread (counting from 1) and every
                       later one fail with EIO, as a disk going bad would,
                       or with FAIL_FREAD_ERRNO when that is set (ESTALE
                       for a file gone from a network file system, say).
     FAIL_FCLOSE=1     fclose of any stream but the standard three closes it
                       and then reports EIO.
     FAIL_MALLOC_AT=K  the K-th call of malloc for FAIL_MALLOC_SIZE bytes
                       (any size when unset), and every later one, fail with
                       ENOMEM.
     FAIL_CALLOC_AT=K  the same for calloc, of any size.
     FAIL_NULL_DEVICE=1  open of /dev/null fails with ENOENT, as in a chroot
                       that has no /dev.                                      */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long fread_calls;
static long malloc_calls;
static long calloc_calls;

/* glibc's own allocator: dlsym may itself allocate, so it cannot be used to
   find these. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);

/* Whether the call counted in *calls fails, by the setting named `at`. */
static int fails(const char* at, long* calls) {
  const char* fail_at = getenv(at);
  return fail_at != NULL && ++*calls >= atol(fail_at);
}

void* malloc(size_t size) {
  const char* only = getenv("FAIL_MALLOC_SIZE");
  if ((only == NULL || (size_t)atol(only) == size) && fails("FAIL_MALLOC_AT", &malloc_calls)) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (fails("FAIL_CALLOC_AT", &calloc_calls)) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_calloc(count, size);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
  static size_t (*real_fread)(void*, size_t, size_t, FILE*);
  if (real_fread == NULL) {
    *(void**)&real_fread = dlsym(RTLD_NEXT, "fread");
  }
  if (fails("FAIL_FREAD_AT", &fread_calls)) {
    stream->_flags |= _IO_ERR_SEEN; /* what a failed read leaves: ferror() */
    const char* error = getenv("FAIL_FREAD_ERRNO");
    errno = error != NULL ? atoi(error) : EIO;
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

/* The null device, for the programs' own open of it; any other path opens as
   usual. */
static int null_device_fails(const char* path) {
  if (getenv("FAIL_NULL_DEVICE") != NULL && strcmp(path, "/dev/null") == 0) {
    errno = ENOENT;
    return 1;
  }
  return 0;
}

/* open as the programs call it: with _FILE_OFFSET_BITS=64 the C library's
   headers name it open64, and fortified builds send a call of two arguments
   to __open64_2. */
#define OPEN_WITH_MODE(name)                                                    \
  int name(const char* path, int flags, ...) {                                  \
    static int (*real)(const char*, int, ...);                                  \
    if (real == NULL) {                                                         \
      *(void**)&real = dlsym(RTLD_NEXT, #name);                                 \
    }                                                                           \
    if (null_device_fails(path)) {                                              \
      return -1;                                                                \
    }                                                                           \
    va_list arguments;                                                          \
    va_start(arguments, flags);                                                 \
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(arguments, mode_t) : 0; \
    va_end(arguments);                                                          \
    return real(path, flags, mode);                                             \
  }
#define OPEN_FORTIFIED(name)                                 \
  int name(const char* path, int flags) {                    \
    static int (*real)(const char*, int);                    \
    if (real == NULL) {                                      \
      *(void**)&real = dlsym(RTLD_NEXT, #name);              \
    }                                                        \
    return null_device_fails(path) ? -1 : real(path, flags); \
  }
OPEN_WITH_MODE(open)
OPEN_WITH_MODE(open64)
OPEN_FORTIFIED(__open_2)
OPEN_FORTIFIED(__open64_2)
