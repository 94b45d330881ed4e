/* Counts a process's synchronous writes, for the output database benchmark:
 * every fsync, fdatasync and sync_file_range, and every write to a file
 * opened with O_DSYNC or O_SYNC (each such write waits for the disk). Loaded
 * with LD_PRELOAD; at exit the count is appended as a line to the file that
 * ZOL_SYNC_COUNT names. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static atomic_long Syncs;

static int SyncFile(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_DSYNC) != 0;
}

#define REAL(name)                                                                                 \
  static __typeof__(name)* real;                                                                   \
  if (!real) real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write);
  if (SyncFile(fd)) ++Syncs;
  return real(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  REAL(pwrite);
  if (SyncFile(fd)) ++Syncs;
  return real(fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
  REAL(pwrite64);
  if (SyncFile(fd)) ++Syncs;
  return real(fd, buf, n, off);
}
ssize_t writev(int fd, const struct iovec* iov, int cnt) {
  REAL(writev);
  if (SyncFile(fd)) ++Syncs;
  return real(fd, iov, cnt);
}
ssize_t pwritev(int fd, const struct iovec* iov, int cnt, off_t off) {
  REAL(pwritev);
  if (SyncFile(fd)) ++Syncs;
  return real(fd, iov, cnt, off);
}
int fsync(int fd) {
  REAL(fsync);
  ++Syncs;
  return real(fd);
}
int fdatasync(int fd) {
  REAL(fdatasync);
  ++Syncs;
  return real(fd);
}
int sync_file_range(int fd, off64_t off, off64_t n, unsigned int flags) {
  REAL(sync_file_range);
  ++Syncs;
  return real(fd, off, n, flags);
}

__attribute__((destructor)) static void Report(void) {
  const char* file = getenv("ZOL_SYNC_COUNT");
  if (!file || !*file) return;
  FILE* out = fopen(file, "a");
  if (!out) return;
  fprintf(out, "%ld\n", (long)Syncs);
  fclose(out);
}
