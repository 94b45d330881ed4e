/* A library that a test preloads (LD_PRELOAD) into a zolrun child to kill it
   with SIGKILL just before its N-th write to a database file: the database
   engine writes its pages itself, in the middle of a commit, where no hook of
   zolrun's can stop it. The environment says what to do:
     ZOL_TEST_WRITES_TO     a database file: a write counts when it goes to
                            the file that has this name at that moment (the
                            same file, whatever name it was opened by: the
                            engine keeps the file it opened under a temporary
                            name after it was linked or renamed into place)
     ZOL_TEST_WRITES_BESIDE a database file: a write counts when it goes to a
                            file named after it ("NAME.fdb.tmpPID...", the
                            temporaries a new database is made in) that is
                            still there and is not the file that has the name
                            itself
     ZOL_TEST_WRITES_FROM   counting starts when zolrun reaches this step of
                            its test hook (zol_test_step below); without it,
                            at the start
     ZOL_TEST_KILL_AT_WRITE N: the process is killed before write N (1 is the
                            first); without it, nothing is killed
     ZOL_TEST_WRITES_COUNT  a file that gets the count when the process ends
   A write is a call of write, pwrite, pwrite64, writev or pwritev: each one
   leaves the file in a state of its own. A flush (fsync, fdatasync) changes
   nothing that a killed process leaves behind (what was written stays in the
   system's cache), so it is not counted. Built without the sanitizers: it
   also goes into a zolrun built without them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static const char* Named;
static const char* Beside;
static size_t BesideLength;
static const char* From;
static long KillAt;
static atomic_int Counting;
static atomic_long Count;

__attribute__((constructor)) static void Setup(void) {
  Named = getenv("ZOL_TEST_WRITES_TO");
  Beside = getenv("ZOL_TEST_WRITES_BESIDE");
  BesideLength = Beside ? strlen(Beside) : 0;
  From = getenv("ZOL_TEST_WRITES_FROM");
  const char* n = getenv("ZOL_TEST_KILL_AT_WRITE");
  KillAt = n ? strtol(n, NULL, 10) : 0;
  atomic_store(&Counting, From == NULL || *From == '\0');
}

__attribute__((destructor)) static void Report(void) {
  const char* file = getenv("ZOL_TEST_WRITES_COUNT");
  if (!file) return;
  const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char text[32];
  const int len = snprintf(text, sizeof text, "%ld\n", atomic_load(&Count));
  if (len > 0 && write(fd, text, (size_t)len) != len) unlink(file);
  close(fd);
}

/* zolrun's test hook calls this at each of its steps, when it finds it. */
__attribute__((visibility("default"))) void zol_test_step(const char* Step) {
  if (From && Step && strcmp(Step, From) == 0) atomic_store(&Counting, 1);
}

/* Whether Fd is open on the file that has the name Path now. */
static int IsFileNamed(int Fd, const char* Path) {
  struct stat at, named;
  return fstat(Fd, &at) == 0 && stat(Path, &named) == 0 && at.st_dev == named.st_dev &&
         at.st_ino == named.st_ino;
}

/* Whether Fd was opened by a name that begins with Beside and a dot. */
static int IsNamedAfter(int Fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", Fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= (ssize_t)BesideLength) return 0;
  path[n] = '\0';
  static const char deleted[] = " (deleted)";
  const size_t d = sizeof deleted - 1;
  if ((size_t)n > d && strcmp(path + n - d, deleted) == 0) return 0;
  return memcmp(path, Beside, BesideLength) == 0 && path[BesideLength] == '.';
}

static int IsTarget(int Fd) {
  if (Fd < 0) return 0;
  if (Named && IsFileNamed(Fd, Named)) return 1;
  return Beside && IsNamedAfter(Fd) && !IsFileNamed(Fd, Beside);
}

/* Counts a write to the database; kills the process before the one asked. */
static void BeforeWrite(int Fd) {
  if (!atomic_load(&Counting) || !IsTarget(Fd)) return;
  const long n = atomic_fetch_add(&Count, 1) + 1;
  if (KillAt > 0 && n >= KillAt) raise(SIGKILL);
}

typedef ssize_t (*TWrite)(int, const void*, size_t);
typedef ssize_t (*TPwrite)(int, const void*, size_t, off_t);
typedef ssize_t (*TPwrite64)(int, const void*, size_t, off64_t);
typedef ssize_t (*TWritev)(int, const struct iovec*, int);
typedef ssize_t (*TPwritev)(int, const struct iovec*, int, off_t);

/* The next definition of Name: the C library's, or a sanitizer's before it. */
static void* Next(void** Cached, const char* Name) {
  if (!*Cached) *Cached = dlsym(RTLD_NEXT, Name);
  return *Cached;
}

ssize_t write(int Fd, const void* Buf, size_t N) {
  static void* real;
  BeforeWrite(Fd);
  return ((TWrite)Next(&real, "write"))(Fd, Buf, N);
}

ssize_t pwrite(int Fd, const void* Buf, size_t N, off_t At) {
  static void* real;
  BeforeWrite(Fd);
  return ((TPwrite)Next(&real, "pwrite"))(Fd, Buf, N, At);
}

ssize_t pwrite64(int Fd, const void* Buf, size_t N, off64_t At) {
  static void* real;
  BeforeWrite(Fd);
  return ((TPwrite64)Next(&real, "pwrite64"))(Fd, Buf, N, At);
}

ssize_t writev(int Fd, const struct iovec* V, int N) {
  static void* real;
  BeforeWrite(Fd);
  return ((TWritev)Next(&real, "writev"))(Fd, V, N);
}

ssize_t pwritev(int Fd, const struct iovec* V, int N, off_t At) {
  static void* real;
  BeforeWrite(Fd);
  return ((TPwritev)Next(&real, "pwritev"))(Fd, V, N, At);
}
