/* Loads a host library at run time, fills a table of its functions, and gives C test hosts helpers
   to check its messages, write changed copies of project files and read its outputs. HostOpen
   comes first, since the output readers call through the table it fills; HostClose comes last and
   turns the failure count into an exit status. With capture on, standard error goes to a temporary
   file: Mark notes its end and Said counts a text from there on. */
#define _POSIX_C_SOURCE 200809L
#include "host_common.h"

#include <dlfcn.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
/* Font and database libraries keep caches for the life of the process. */
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions(void) {
  return "leak:libfontconfig.so\nleak:libfbclient.so\nleak:libicuuc.so\n";
}
__attribute__((visibility("default"), used)) const char* __lsan_default_options(void) {
  return "print_suppressions=0";
}
#endif

ZOLHost zol;
int failures = 0;

static void* lib;
static FILE* messages;
static long mark;

/* Returns 0 as soon as a step fails. Capture is set up before dlopen, so that what the library
   writes to standard error while loading is caught too. */
int HostOpen(const char* Path, int CaptureMessages) {
  if (CaptureMessages) {
    setenv("ZOL_ECHO_DIALOGS", "1", 1);
    messages = tmpfile();
    if (!messages || dup2(fileno(messages), 2) < 0) {
      printf("cannot capture the library's messages\n");
      return 0;
    }
    setvbuf(stderr, NULL, _IONBF, 0);
  }
  /* RTLD_NOW makes an unresolved symbol fail here, with dlerror's reason, and not at a later call. */
  lib = dlopen(Path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("cannot load %s: %s\n", Path, dlerror());
    return 0;
  }
  /* A data pointer becomes a function pointer through its bytes (ISO C has
     no conversion between the two). */
#define ZOL_HOST_LOOKUP(name)                                                                      \
  {                                                                                                \
    void* p = dlsym(lib, #name);                                                                   \
    if (!p) {                                                                                      \
      printf("FAILED: no host function %s\n", #name);                                              \
      return 0;                                                                                    \
    }                                                                                              \
    memcpy(&zol.name, &p, sizeof p);                                                               \
  }
  ZOL_HOST_FUNCTIONS(ZOL_HOST_LOOKUP)
#undef ZOL_HOST_LOOKUP
  return 1;
}

/* On failures the whole capture is printed, from its start and not from the last mark. */
int HostClose(void) {
  CHECK(dlclose(lib) == 0);
  if (failures && messages) {
    char buf[4096];
    size_t k;
    fflush(stderr);
    fseek(messages, 0, SEEK_SET);
    printf("---- messages\n");
    while ((k = fread(buf, 1, sizeof buf, messages)) > 0)
      fwrite(buf, 1, k, stdout);
  }
  printf("%d failed checks\n", failures);
  return failures ? 1 : 0;
}

/* Widens byte by byte, which is right for ASCII names. The result is a static buffer that the next
   call overwrites, and a name is cut after 4095 units. */
const ZOL_CHAR16* Utf16(const char* Name) {
  static ZOL_CHAR16 wide[4096];
  size_t i;
  for (i = 0; Name[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i)
    wide[i] = (ZOL_CHAR16)(unsigned char)Name[i];
  wide[i] = 0;
  return wide;
}

void Mark(void) {
  if (!messages) return;
  fflush(stderr);
  fseek(messages, 0, SEEK_END);
  mark = ftell(messages);
}

/* Counts from the last Mark, or from the start if there was none; without capture the count is 0.
   The stream shares its file offset with standard error, so reading to the end also leaves later
   messages to be appended. */
int Said(const char* Text) {
  static char buf[1 << 20];
  size_t n;
  int count = 0;
  const char* p;
  if (!messages) return 0;
  fflush(stderr);
  fseek(messages, mark, SEEK_SET);
  n = fread(buf, 1, sizeof buf - 1, messages);
  buf[n] = '\0';
  for (p = strstr(buf, Text); p; p = strstr(p + 1, Text))
    ++count;
  return count;
}

int WriteTextFile(const char* To, const char* Text) {
  FILE* f = fopen(To, "wb");
  size_t n = strlen(Text);
  /* The result of fclose counts as well, because buffered bytes may fail to reach the disk only
     then. */
  if (!f || fwrite(Text, 1, n, f) != n || fclose(f) != 0) {
    printf("cannot write %s\n", To);
    return 0;
  }
  return 1;
}

/* Replaces each occurrence of Old by New; a null Old gives a plain copy. */
int WriteVariant(const char* From, const char* To, const char* Old, const char* New) {
  FILE* f = fopen(From, "rb");
  char *text = NULL, *out = NULL, *o;
  const char *p, *hit;
  long size;
  size_t oldLen = Old ? strlen(Old) : 0, newLen = New ? strlen(New) : 0, hits = 0;
  int ok = 0;
  if (!f || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
    printf("cannot read %s\n", From);
    if (f) fclose(f);
    return 0;
  }
  text = malloc((size_t)size + 1);
  if (text && fread(text, 1, (size_t)size, f) == (size_t)size) {
    text[size] = '\0';
    if (Old)
      for (p = strstr(text, Old); p; p = strstr(p + oldLen, Old))
        ++hits;
    /* A text that is not found is a failure, and To is not written. */
    if (Old && hits == 0) {
      printf("%s does not hold %s\n", From, Old);
    } else {
      /* An upper bound, as the removed bytes are not subtracted: "aXbX" with X replaced by "yyy"
         gets 4 + 2*3 + 1 = 11 bytes and uses 9. */
      out = malloc((size_t)size + hits * newLen + 1);
      if (out) {
        for (o = out, p = text; Old && (hit = strstr(p, Old)) != NULL; p = hit + oldLen) {
          memcpy(o, p, (size_t)(hit - p));
          o += hit - p;
          memcpy(o, New, newLen);
          o += newLen;
        }
        /* Copies what follows the last hit, with the closing zero. */
        strcpy(o, p);
        ok = WriteTextFile(To, out);
      }
    }
  }
  fclose(f);
  free(text);
  free(out);
  return ok;
}

void ReadHostOutputs(HostOutputs* O) {
  char* ptrs[HostMaxOutputs];
  int32_t rows[HostMaxOutputs], count = 0, maxLen = 0, i;
  /* Set first, so that a refused size leaves an empty list. */
  O->Count = 0;
  zol.GetOutputDataListSize(&count, &maxLen);
  CHECK(count > 0 && count <= HostMaxOutputs && maxLen <= HostMaxName);
  if (count <= 0 || count > HostMaxOutputs || maxLen > HostMaxName) return;
  for (i = 0; i < count; ++i)
    ptrs[i] = O->Names[i];
  zol.GetOutputDataList(ptrs, O->Values, NULL, rows, count);
  O->Count = count;
}

/* The first row wins when a name occurs twice. An unknown name gives NAN, which fails every
   ordered comparison. */
double HostOutput(const HostOutputs* O, const char* Name) {
  int i;
  for (i = 0; i < O->Count; ++i)
    if (strcmp(O->Names[i], Name) == 0) return O->Values[i];
  return NAN;
}
