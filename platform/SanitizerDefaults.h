// The sanitizer settings of a program built with AddressSanitizer (the test
// programs and zolrun of the sanitizer build). Included by exactly one source
// file of each such program, the one with its main.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the parts of its patterns and configuration as offsets from
// their owner, not as pointers, so the leak checker cannot follow them and
// takes what cairo's font caches hold for lost. The database engine keeps its
// character-set converters (iconv, ICU) for the life of the process and never
// frees them. Only those reports are dropped, quietly; every other leak is
// still one.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfbclient.so\nleak:libicuuc.so\n";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
// The sanitizer's own record of dynamic thread-local blocks, kept by
// intercepting __tls_get_addr, goes wrong for the database client, which is
// opened on first use: a block whose address happens to lie 16 bytes into a
// page is taken for an old C library's layout, and a start and size that are
// no addresses are read from before it. The leak checker then crashed at exit
// reading that record, after the program had done its work, depending only on
// where the block happened to land. Without the interception, those blocks are
// found through the thread's own table like any other allocation, so no leak
// goes unseen and none is invented.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif
