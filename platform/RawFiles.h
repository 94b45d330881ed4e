// Files at the level of their descriptors and kinds, for writers that make
// a file themselves (a database copied into place): what stands at a path,
// and the one routine every write of a file's bytes goes through, where a
// test injects a failure.
#pragma once

#include <cstddef>
#include <string>

// What stands at a path where only a regular file (or nothing) may be, in
// words ("a folder", "a FIFO", "a link to T, where nothing is", "a link to
// T, which is a folder"); empty for a regular file, links followed, or for
// a path where nothing is at all.
std::string NotARegularFile(const std::string& fileName);
// Writes Size bytes to the open file Fd, taking short writes and EINTR;
// false with errno set (ENOSPC for a write that wrote nothing) when not all
// went. Every write of a file's bytes goes through it.
bool WriteAllBytes(int Fd, const char* Data, size_t Size);
// Makes every WriteAllBytes fail with Errno until it is called with 0: how a
// test meets a full disk or a quota without one.
void InjectWriteFailure(int Errno);
